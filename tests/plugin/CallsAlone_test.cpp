// plugin-host with CALLs prints the calls' lines alone (--verbose puts the header before them),
// checks every call before it prints anything, in every mode, and stamps the rounds of a watch
// with their time for a log (--timestamp). The machine is the Mac mini of the shared captures, so
// the answers are exact.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing_support::CapturePath;
using testing_support::CaptureText;
using testing_support::PluginHostCommand;
using testing_support::ProgramRun;
using testing_support::Quoted;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;

// These double as the names CapturePath and CaptureText look up and as the file names the fleet
// folder gives its copies.
const char* const kMiniIoreg = "macmini3-1_10.7_ioreg-lw0.txt";
const char* const kMiniSysctl = "macmini3-1_10.7_sysctl.txt";

// Both captures describe one machine, so they go in together, each behind its own --machine. The
// trailing space lets a case append its arguments directly; without it the first option or call
// would run into the quoted sysctl path.
std::string Mini() {
    return "--machine " + Quoted(CapturePath(kMiniIoreg)) + " --machine " +
           Quoted(CapturePath(kMiniSysctl)) + " ";
}

// The arguments are shell text, not a list of words: a call holding parentheses, quotes or blanks
// must arrive already quoted, as 'ProcessorCount(2)' does in the cases below.
ProgramRun PluginHost(const std::string& arguments) {
    return RunProgram(PluginHostCommand(arguments));
}

// The first lines of the text.
std::string FirstLines(const std::string& text, size_t count) {
    // The offset just past the last newline found, which is also the length of the text to keep.
    size_t at = 0;
    for (size_t i = 0; i < count && at != std::string::npos; ++i) {
        at = text.find('\n', at);
        // Stepping over the newline keeps it in the result and makes the next search find the
        // following one. With "a\nb\nc" and a count of 2, the offset goes 0, 2, 4 and the result
        // is "a\nb\n".
        if (at != std::string::npos) ++at;
    }
    // A text with fewer newlines than the count comes back whole.
    return at == std::string::npos ? text : text.substr(0, at);
}

// Each case pairs at least one valid call with a bad one, so any output at all would mean that a
// call was answered before the others were checked.
TEST(PluginHostCallsTest, ABadCallAmongGoodOnesPrintsNothingButItsError) {
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // A fleet folder holds one folder per machine: both captures go below "mini", and --fleet is
    // given the parent.
    folder.Write("fleet/mini/" + std::string(kMiniIoreg), CaptureText(kMiniIoreg));
    folder.Write("fleet/mini/" + std::string(kMiniSysctl), CaptureText(kMiniSysctl));
    const std::string fleet = Quoted(folder.Path("fleet"));
    // This one capture serves as both sides of --compare, so the machines themselves don't differ
    // and the status of 2 must come from the bad call.
    const std::string sysctl = Quoted(CapturePath(kMiniSysctl));
    // The message names the call as typed, then the reason. It is the same text in each mode, so
    // the cases share it.
    const std::string misspelt =
        "plugin-host: PhysicalRom: unknown method PhysicalRom with 0 argument(s); did you mean "
        "PhysicalRAM?\n";
    struct Case {
        const char* name;
        std::string arguments;
        std::string errors;
    };
    // The watches ask for two rounds yet expect the error once, which pins the check before the
    // first round. 4294967296 is 2^32: cut to 32 bits it would become 0, a plausible mode, so the
    // range has to be checked before the number is narrowed.
    const Case cases[] = {
        {"text", Mini() + "MacModel PhysicalRom OSName", misspelt},
        {"text, the bad call last", Mini() + "MacModel OSName PhysicalRom", misspelt},
        {"--verbose", Mini() + "--verbose MacModel PhysicalRom", misspelt},
        {"-n", Mini() + "-n PhysicalRAM PhysicalRom", misspelt},
        {"--json", Mini() + "--json PhysicalRAM PhysicalRom", misspelt},
        {"--explain", Mini() + "--explain PhysicalRAM PhysicalRom", misspelt},
        {"--compare", "--compare " + sysctl + " " + sysctl + " PhysicalRAM PhysicalRom", misspelt},
        {"--fleet", "--fleet " + fleet + " PhysicalRAM PhysicalRom", misspelt},
        {"--fleet -n", "-n --fleet " + fleet + " PhysicalRAM PhysicalRom", misspelt},
        {"a watch", Mini() + "--every 0.01 --count 2 PhysicalRAM PhysicalRom", misspelt},
        {"a watch of values with its time", Mini() + "-n -t --every 0.01 --count 2 PhysicalRAM PhysicalRom",
         misspelt},
        {"a watch in JSON", Mini() + "-j --every 0.01 --count 2 PhysicalRAM PhysicalRom", misspelt},
        {"an argument of the wrong type", Mini() + "-n PhysicalRAM 'ProcessorCount(\"two\")'",
         "plugin-host: ProcessorCount(\"two\"): argument mode of ProcessorCount must be an integer\n"},
        {"an argument beyond an integer", Mini() + "PhysicalRAM 'ProcessorCount(4294967296)'",
         "plugin-host: ProcessorCount(4294967296): argument mode of ProcessorCount takes a whole number from -2147483648 to 2147483647, not 4294967296\n"},
        {"too many arguments", Mini() + "--json PhysicalRAM 'ProcessorCount(1, 2)'",
         "plugin-host: ProcessorCount(1, 2): unknown method ProcessorCount with 2 argument(s)\n"},
        {"a call that does not parse", Mini() + "-n PhysicalRAM 'OSName('",
         "plugin-host: OSName(: cannot parse call \"OSName(\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = PluginHost("-q " + c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        // Standard error is compared whole, so a repeated message or an extra warning fails the
        // case too.
        EXPECT_EQ(run.errors, c.errors);
    }
}

TEST(PluginHostCallsTest, CallsPrintTheirLinesAloneAndVerboseAddsTheHeader) {
    // With no calls the program prints its full listing. The expected header is cut from that, so
    // the versions and the module's path need not be written down here.
    ProgramRun listing = PluginHost(Mini());
    ASSERT_EQ(listing.status, 0) << listing.errors;
    // The header: plugin, host version, interface version, module; the constants follow it.
    const std::string header = FirstLines(listing.output, 4);
    // These checks guard the cut: if the header grew or shrank, the cases below would otherwise be
    // compared with the wrong lines.
    ASSERT_EQ(header.rfind("plugin: ", 0), 0u) << listing.output;
    ASSERT_NE(header.find("\nmodule: SystemInformationTQX ("), std::string::npos) << header;
    // Searched for in the whole listing, since the constants come after the four lines kept as the
    // header.
    ASSERT_NE(listing.output.find("\nconstant kProcessorCountDefault = 0\n"), std::string::npos);

    const std::string lines = "MacModel = \"Macmini3,1\" (ASCII)\nProcessorCount(2) = 2\n";
    struct Case {
        const char* name;
        std::string arguments;
        std::string output;
    };
    // The header must be the same wherever --verbose stands among the arguments, and a watch must
    // not repeat it: two rounds give one header and two answers, with nothing between the rounds.
    const Case cases[] = {
        {"calls alone", "MacModel 'ProcessorCount(2)'", lines},
        {"--verbose: the header, then the calls", "--verbose MacModel 'ProcessorCount(2)'", header + lines},
        {"--verbose after the calls", "MacModel 'ProcessorCount(2)' --verbose", header + lines},
        {"--verbose and -q", "-q --verbose MacModel 'ProcessorCount(2)'", header + lines},
        {"--verbose without calls: the listing as it is", "--verbose", listing.output},
        {"a watch alone", "--every 0.01 --count 2 MacModel",
         "MacModel = \"Macmini3,1\" (ASCII)\nMacModel = \"Macmini3,1\" (ASCII)\n"},
        {"a watch, the header once before its rounds", "--verbose --every 0.01 --count 2 MacModel",
         header + "MacModel = \"Macmini3,1\" (ASCII)\nMacModel = \"Macmini3,1\" (ASCII)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = PluginHost(Mini() + c.arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(PluginHostCallsTest, TimestampedWatchesBeginEachRoundWithItsTime) {
    // RFC 3339 in UTC to the millisecond, as a JSON round's "time".
    const std::string time = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)";
    struct Case {
        const char* name;
        std::string arguments;
        std::string pattern;  // the whole output
    };
    // In these ordinary strings "\\(" reaches the regex as an escaped parenthesis, while \t and \n
    // are the characters themselves. A stamped text round puts its calls on one line, two spaces
    // apart, where an unstamped one gives each call its own line. In the JSON pattern the dot does
    // not match a newline, so ".*" cannot swallow a second round.
    const Case cases[] = {
        {"text", "-t --every 0.01 --count 2 MacModel 'ProcessorCount(2)'",
         "(" + time + "  MacModel = \"Macmini3,1\" \\(ASCII\\)  ProcessorCount\\(2\\) = 2\n){2}"},
        {"values, tab-separated", "--timestamp -n --every 0.01 --count 2 MacModel PhysicalRAM isLion",
         "(" + time + "\tMacmini3,1\t2147483648\ttrue\n){2}"},
        {"values without the time, one line a round", "-n --every 0.01 --count 2 MacModel PhysicalRAM",
         "(Macmini3,1\t2147483648\n){2}"},
        {"JSON rounds keep their time inside", "-t -j --every 0.01 --count 2 MacModel",
         "(\\{\"calls\":\\[.*\\],\"round\":[12],\"time\":\"" + time + "\"\\}\n){2}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = PluginHost(Mini() + c.arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        // regex_match must cover the whole output, so {2} means exactly two rounds, and a third
        // round or a stray line fails.
        EXPECT_TRUE(std::regex_match(run.output, std::regex(c.pattern))) << run.output;
    }
}

TEST(PluginHostCallsTest, TimestampAndVerboseMisusedExitTwo) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string errors;
    };
    // One message serves all the options that --verbose cannot join, whichever of them was given.
    const std::string verbose =
        "plugin-host: --verbose adds the header to the text of the calls: not with --json, "
        "--value, --list, --explain, --compare, --fleet or --describe\n";
    // The machine and the calls are valid in each case, leaving the combination of options as the
    // only ground for refusal.
    const Case cases[] = {
        {"--timestamp without a watch", "-t MacModel", "plugin-host: --timestamp needs --every\n"},
        {"--verbose with --json", "--verbose -j MacModel", verbose},
        {"--verbose with --value", "--verbose -n MacModel", verbose},
        {"--verbose with --explain", "--verbose --explain MacModel", verbose},
        {"--verbose with --list", "--verbose --list", verbose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = PluginHost(Mini() + c.arguments);
        EXPECT_EQ(run.status, 2);
        // The refusal has to come before any answer is printed.
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, c.errors);
    }
}

}  // namespace
