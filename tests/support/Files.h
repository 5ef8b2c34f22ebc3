// A whole file read or written at once, as the tests compare and prepare them.
#pragma once
#include <string>

namespace testing_support {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file's bytes with these (the folder must exist).
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace testing_support
