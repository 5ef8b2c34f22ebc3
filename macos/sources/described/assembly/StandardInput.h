// `--machine -`: a capture piped in, read within the same limit as a file.
#pragma once
#include <optional>
#include <string>

namespace macos::described {

// The name that stands for standard input among the files to load.
constexpr const char* kStandardInputName = "-";

// Standard input to its end, when it holds at most `limit` bytes; else absent, with the reason.
std::optional<std::string> ReadBoundedStandardInput(size_t limit, std::string& error);

}  // namespace macos::described
