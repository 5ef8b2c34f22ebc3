// Reading the kernel's text files for the live machine model.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace macos::live {

// The whole file, or absent when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);
// The names in a directory, sorted; empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);

}  // namespace macos::live
