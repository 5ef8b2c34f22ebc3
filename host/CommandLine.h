// The values of the command-line host's options that need more than a look: pure functions.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The host version --host-version gives: decimal digits with an optional fraction ("2013.03",
// "2012", "5.5"), from 0 up to below 10000, the range of the four-digit years newer hosts count
// by and the small numbers of older ones. nullopt for anything else: signs, blanks, hexadecimal,
// exponents, NaN, infinities, a value of 10000 or more.
std::optional<double> ParseHostVersion(std::string_view text);

// The file --plugin names: a name without a slash is a file in the working directory, as a
// person means it (dlopen would search the library path for it instead).
std::string PluginFile(const std::string& name);

}  // namespace host
