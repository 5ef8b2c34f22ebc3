// Pure readers of the name sources of a Linux machine (the password database's comment field,
// /etc/machine-info), kept apart from the code that reads them so they can be tested on text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace macos::live {

// The full name in a password entry's comment ("Ada Lovelace,Room 1,,"): its first
// comma-separated field; absent when that is empty.
std::optional<std::string> FullNameFromComment(std::string_view comment);

// The names in one line of /etc/passwd ("name:password:uid:gid:comment:home:shell") when it is
// the entry of the user id. Only the first bytes of a long line may be known (`whole` false):
// the short name stands before the comment, so it never depends on it; the full name is there
// only when the comment's first field ends within the known bytes.
struct PasswdNames {
    std::string shortName;
    std::optional<std::string> fullName;
    bool operator==(const PasswdNames& other) const {
        return shortName == other.shortName && fullName == other.fullName;
    }
};
std::optional<PasswdNames> PasswdEntryNames(std::string_view line, bool whole, uint32_t uid);

// The value of NAME in a file of shell-style assignments (NAME=value, NAME="value", NAME='value',
// backslash escapes, # comments), as /etc/machine-info and /etc/os-release are written; the last
// assignment wins. Absent when NAME is not assigned, its value is empty, or its line is malformed.
std::optional<std::string> ShellAssignment(std::string_view text, std::string_view name);

}  // namespace macos::live
