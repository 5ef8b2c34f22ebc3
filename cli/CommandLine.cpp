/*
 * Turns command-line text into checked numbers, directories and a plugin path. The parsers of
 * interval, rounds and jobs answer an empty string on success and the problem otherwise. They
 * write their result only after the last check, so a refused value leaves the caller's earlier one
 * in place.
 */
#include "cli/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "host/TextOutput.h"

namespace cli {

namespace {
constexpr double kHostVersionLimit = 10000.0;
constexpr double kLongestInterval = 24 * 60 * 60;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits with an optional fraction, and nothing else.
std::optional<double> PlainDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // A digit must come before the point: "5" and "5." pass, ".5", "-1" and "1e3" do not.
    if (i == 0) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
    }
    if (i != text.size()) return std::nullopt;
    // Only digits and one point from here on, so strtod reads exactly this text in any locale
    // that writes the point as "." (the host never sets another).
    return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace

std::optional<double> ParseHostVersion(std::string_view text) {
    auto version = PlainDecimal(text);
    // The limit itself is refused, and so is a digit string too long for a double, which strtod
    // reads as infinity.
    if (!version || !(*version < kHostVersionLimit)) return std::nullopt;
    return version;
}

std::string ParseInterval(std::string_view text, WatchTimes& times) {
    auto seconds = PlainDecimal(text);
    if (!seconds || !(*seconds > 0) || *seconds > kLongestInterval)
        return host::RangeProblem("a number of seconds", "above 0", "86400", text);
    times.interval = *seconds;
    return "";
}

std::string ParseRounds(std::string_view text, WatchTimes& times) {
    // At most 19 digits, so the count cannot overflow.
    const std::string problem =
        host::RangeProblem("a whole number of rounds", "1", "9999999999999999999", text);
    uint64_t rounds = 0;
    if (text.empty() || text.size() > 19) return problem;
    for (char c : text) {
        if (!IsDigit(c)) return problem;
        rounds = rounds * 10 + uint64_t(c - '0');
    }
    // Text such as "000" passes the digit loop and is caught here.
    if (rounds == 0) return problem;
    times.rounds = rounds;
    return "";
}

std::string ParseJobs(std::string_view text, unsigned& jobs) {
    const std::string problem =
        host::RangeProblem("a whole number of processes", "1", std::to_string(kMostJobs), text);
    unsigned value = 0;
    // Four digits keep the value at 9999 or less, so it cannot overflow; leading zeros count, so
    // "00001" is refused.
    if (text.empty() || text.size() > 4) return problem;
    for (char c : text) {
        if (!IsDigit(c)) return problem;
        value = value * 10 + unsigned(c - '0');
    }
    if (value < 1 || value > kMostJobs) return problem;
    jobs = value;
    return "";
}

unsigned DefaultJobs() {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 when it cannot tell, which gives one process.
    if (online < 1) return 1;
    return online > long(kMostJobs) ? kMostJobs : unsigned(online);
}

std::optional<std::string> AbsoluteDirectory(const std::string& path) {
    if (path.empty()) return std::nullopt;
    char resolved[PATH_MAX];
    // realpath follows symbolic links and fails on a missing path, so the answer names an existing
    // place.
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    struct stat facts;
    if (stat(resolved, &facts) != 0 || !S_ISDIR(facts.st_mode)) return std::nullopt;
    return std::string(resolved);
}

bool HoldsProcOrSys(const std::string& directory) {
    for (const char* name : {"/proc", "/sys"}) {
        struct stat facts;
        // One of the two is enough; a plain file of that name does not count.
        if (stat((directory + name).c_str(), &facts) == 0 && S_ISDIR(facts.st_mode)) return true;
    }
    return false;
}

std::string PluginFile(const std::string& name) {
    // A bare "x.so" becomes "./x.so", a path from the current directory; an empty name stays
    // empty.
    if (name.empty() || name.find('/') != std::string::npos) return name;
    return "./" + name;
}

}  // namespace cli
