// The pieces of watching a machine with `plugin-host --every`: the interval and round count as a
// person types them, sleeping between rounds, and the root directory of --sysroot.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct WatchTimes {
    std::optional<double> interval;   // seconds between rounds
    std::optional<uint64_t> rounds;   // absent: until interrupted
};

// Reads "2", "0.5" or "1.25" (plain decimal seconds, more than 0, at most a day) into the interval;
// returns what is wrong with the text, or "" when it was taken.
std::string ParseInterval(const std::string& text, WatchTimes& times);
// Reads a whole number of rounds, at least 1; returns what is wrong, or "".
std::string ParseRounds(const std::string& text, WatchTimes& times);
// Sleeps that long, on through interruptions by signals that do not end the process.
void SleepSeconds(double seconds);
// The absolute path of an existing directory; absent when the text names none.
std::optional<std::string> AbsoluteDirectory(const std::string& path);

}  // namespace host
