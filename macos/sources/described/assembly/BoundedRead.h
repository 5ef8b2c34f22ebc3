// Reading a descriptor within a limit, as every capture is read: a file, standard input, the
// files of a folder.
#pragma once
#include <cstddef>
#include <string>

namespace macos::described {

// Appends what the descriptor holds to text until its end or until text holds `limit` bytes;
// false (errno set) on a read error. Interrupted reads are taken up again.
bool ReadUpTo(int fd, std::string& text, size_t limit);
// "larger than 16 MiB": why a capture over the limit is not read.
std::string LargerThan(size_t limit);

}  // namespace macos::described
