// The command-line host's option values: host versions, watch intervals and rounds it takes and
// refuses, and plugin names.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, HostVersions) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Accepted are plain digits with an optional point, whose fraction may be empty ("2012.") but
    // whose whole part may not (".5"). Signs, spaces, exponents, hex, "nan" and "inf" are refused,
    // although strtod would take them. 9999.999 passes and 10000 does not.
    const Case cases[] = {
        {"2013.03", 2013.03},
        {"2013", 2013.0},
        {"2012.", 2012.0},
        {"5.5", 5.5},
        {"0", 0.0},
        {"9999.999", 9999.999},
        {"10000", std::nullopt},
        {"99999", std::nullopt},
        {"", std::nullopt},
        {" 2013", std::nullopt},
        {"2013 ", std::nullopt},
        {"+2013", std::nullopt},
        {"-1", std::nullopt},
        {"0x7DD", std::nullopt},
        {"2.013e3", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"infinity", std::nullopt},
        {".5", std::nullopt},
        {"2013.0.1", std::nullopt},
        {"2013,03", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cli::ParseHostVersion(c.text), c.expected);
    }
    // The explicit length keeps the NUL and the point after it in the view. Built from the pointer
    // alone, the view would end at "2013", which is a valid version.
    EXPECT_EQ(cli::ParseHostVersion(std::string_view("2013\0.5", 6)), std::nullopt)
        << "a NUL inside";
}

TEST(CommandLineTest, WatchIntervalsAndRounds) {
    struct Case {
        const char* text;
        std::optional<double> interval;
        std::optional<uint64_t> rounds;
    };
    // Each text goes through both parsers. 86400 is accepted as an interval and 86401 is not,
    // while both are valid rounds. 18446744073709551615 would fit in uint64_t but has 20 digits.
    const Case cases[] = {
        {"1", 1.0, 1},
        {"0.5", 0.5, std::nullopt},
        {"86400", 86400.0, 86400},
        {"86401", std::nullopt, 86401},
        {"0", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"0x2", std::nullopt, std::nullopt},
        {" 2", std::nullopt, std::nullopt},
        {"18446744073709551615", std::nullopt, std::nullopt},  // more than 19 digits of rounds
        {"9999999999999999999", std::nullopt, 9999999999999999999ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cli::WatchTimes times;
        // Both parsers return an empty text on success and store the value in times. On refusal
        // their field stays unset, which the comparisons with nullopt check.
        EXPECT_EQ(cli::ParseInterval(c.text, times).empty(), c.interval.has_value());
        EXPECT_EQ(times.interval, c.interval);
        EXPECT_EQ(cli::ParseRounds(c.text, times).empty(), c.rounds.has_value());
        EXPECT_EQ(times.rounds, c.rounds);
    }
}

TEST(CommandLineTest, WorkerCounts) {
    struct Case {
        const char* text;
        std::optional<unsigned> jobs;
    };
    const Case cases[] = {
        {"1", 1u},
        {"4", 4u},
        {"0004", 4u},
        {"1024", 1024u},
        {"1025", std::nullopt},
        {"0", std::nullopt},
        {"9999", std::nullopt},
        {"10000", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+2", std::nullopt},
        {"2.0", std::nullopt},
        {" 2", std::nullopt},
        {"0x4", std::nullopt},
        {"4294967297", std::nullopt},  // 2^32 + 1: no wrap to 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned jobs = 0;
        std::string problem = cli::ParseJobs(c.text, jobs);
        EXPECT_EQ(problem.empty(), c.jobs.has_value()) << problem;
        if (c.jobs) {
            EXPECT_EQ(jobs, *c.jobs);
        } else {
            EXPECT_EQ(problem, "takes a whole number of processes from 1 to 1024, not " + std::string(c.text));
        }
    }
    unsigned online = cli::DefaultJobs();
    EXPECT_GE(online, 1u);
    EXPECT_LE(online, cli::kMostJobs);
}

TEST(CommandLineTest, PluginFiles) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // A bare name gets "./" in front, while a name with a slash stays as it is. The empty name
    // stays empty and does not become "./".
    const Case cases[] = {
        {"plugin.so", "./plugin.so"},
        {"./plugin.so", "./plugin.so"},
        {"dir/plugin.so", "dir/plugin.so"},
        {"/abs/plugin.so", "/abs/plugin.so"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::PluginFile(c.name), c.expected);
    }
}

}  // namespace
