// Reading a capture within a limit: a regular file named (never a device or a pipe, which is not
// even opened), standard input, or a descriptor a folder's reading opened.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace macos::described {

// What one file may make the process read and hold.
constexpr size_t kMostFileBytes = 16 * 1024 * 1024;
// The name that stands for standard input among the files to load.
constexpr const char* kStandardInputName = "-";

// Appends what the descriptor holds to text until its end or until text holds `limit` bytes;
// false (errno set) on a read error. Interrupted reads are taken up again.
bool ReadUpTo(int fd, std::string& text, size_t limit);
// "larger than 16 MiB": why a capture over the limit is not read.
std::string LargerThan(size_t limit);
// A file's whole contents, when it is a regular file of at most `limit` bytes; else absent, with
// the reason in error. Never blocks on a device or a pipe.
std::optional<std::string> ReadBoundedFile(const std::string& path, std::string& error,
                                           size_t limit = kMostFileBytes);
// Standard input to its end, when it holds at most `limit` bytes; else absent, with the reason.
std::optional<std::string> ReadBoundedStandardInput(size_t limit, std::string& error);

}  // namespace macos::described
