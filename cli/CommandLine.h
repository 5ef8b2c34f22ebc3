// The values of the command-line host's options that need more than a look: pure functions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The host version --host-version gives: decimal digits with an optional fraction ("2013.03",
// "2012", "5.5"), from 0 up to below 10000, the range of the four-digit years newer hosts count
// by and the small numbers of older ones. nullopt for anything else: signs, blanks, hexadecimal,
// exponents, NaN, infinities, a value of 10000 or more.
std::optional<double> ParseHostVersion(std::string_view text);

// --every SECONDS and --count N: the interval between the rounds of a watch and how many.
struct WatchTimes {
    std::optional<double> interval;  // seconds between rounds
    std::optional<uint64_t> rounds;  // absent: until interrupted
};
// Reads seconds written as --host-version is ("2", "0.5", "1.25"), more than 0 and at most a
// day, into the interval; returns what is wrong with the text, or "" when it was taken.
std::string ParseInterval(std::string_view text, WatchTimes& times);
// Reads a whole number of rounds, at least 1; returns what is wrong, or "".
std::string ParseRounds(std::string_view text, WatchTimes& times);

// --jobs N: how many worker processes answer a fleet's Macs, a whole number from 1 to kMostJobs;
// returns what is wrong with the text, or "" when it was taken.
constexpr unsigned kMostJobs = 1024;
std::string ParseJobs(std::string_view text, unsigned& jobs);
// --jobs without a value: the processors online, within 1 and kMostJobs.
unsigned DefaultJobs();

// --sysroot DIR: the absolute path of an existing directory; absent when the text names none.
std::optional<std::string> AbsoluteDirectory(const std::string& path);
// Whether the directory holds a proc or a sys directory, as a dump of a Linux machine does.
bool HoldsProcOrSys(const std::string& directory);

// The file --plugin names: a name without a slash is a file in the working directory, as a
// person means it (dlopen would search the library path for it instead).
std::string PluginFile(const std::string& name);

}  // namespace cli
