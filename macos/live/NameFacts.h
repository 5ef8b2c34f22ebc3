// Pure readers of the name sources of a Linux machine (the password database's comment field,
// /etc/machine-info), kept apart from the code that reads them so they can be tested on text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace macos::live {

// The full name in a password entry's comment ("Ada Lovelace,Room 1,,"): its first
// comma-separated field; absent when that is empty.
std::optional<std::string> FullNameFromComment(std::string_view comment);

// The value of NAME in a file of shell-style assignments (NAME=value, NAME="value", NAME='value',
// backslash escapes, # comments), as /etc/machine-info and /etc/os-release are written; the last
// assignment wins. Absent when NAME is not assigned, its value is empty, or its line is malformed.
std::optional<std::string> ShellAssignment(std::string_view text, std::string_view name);

}  // namespace macos::live
