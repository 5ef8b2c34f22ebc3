/*
 * Checks what a person typed for a watch, waits between rounds and resolves a directory. Both
 * parsers write into times only after their checks have passed, so a refused text leaves the
 * earlier value alone.
 */
#include "host/Watch.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace host {
namespace {
constexpr double kLongestInterval = 24 * 60 * 60;
}

std::string ParseInterval(const std::string& text, WatchTimes& times) {
    // Digits with at most one point among them: no sign, exponent, blanks, hexadecimal or words
    // such as "inf" that strtod would take.
    size_t digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return "takes seconds such as 1 or 0.5, not " + text;
    }
    if (digits == 0 || points > 1) return "takes seconds such as 1 or 0.5, not " + text;
    double seconds = std::strtod(text.c_str(), nullptr);
    // Catches "0.0", which has digits but no length, and a run of digits too long for a double,
    // which strtod turns into infinity.
    if (!(seconds > 0) || seconds > kLongestInterval)
        return "takes more than 0 and at most 86400 seconds, not " + text;
    times.interval = seconds;
    return "";
}

std::string ParseRounds(const std::string& text, WatchTimes& times) {
    uint64_t rounds = 0;
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 unsigned bits, so the
    // sum below cannot overflow.
    if (text.empty() || text.size() > 19) return "takes a whole number of rounds, not " + text;
    for (char c : text) {
        if (c < '0' || c > '9') return "takes a whole number of rounds, not " + text;
        rounds = rounds * 10 + uint64_t(c - '0');
    }
    if (rounds == 0) return "takes at least 1 round, not " + text;
    times.rounds = rounds;
    return "";
}

void SleepSeconds(double seconds) {
    timespec left{};
    left.tv_sec = time_t(seconds);
    // The fraction becomes nanoseconds: 1.25 gives 1 second and 250000000.
    left.tv_nsec = long((seconds - double(left.tv_sec)) * 1e9);
    // When interrupted, nanosleep writes the remaining time into left, so the next turn sleeps
    // only the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

std::optional<std::string> AbsoluteDirectory(const std::string& path) {
    if (path.empty()) return std::nullopt;
    char resolved[PATH_MAX];
    // Fails for a path that does not exist, and follows symbolic links, so the check below sees
    // the final target.
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    struct stat facts;
    if (stat(resolved, &facts) != 0 || !S_ISDIR(facts.st_mode)) return std::nullopt;
    return std::string(resolved);
}

}  // namespace host
