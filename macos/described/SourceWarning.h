// What a reader of a machine's captured output could not read, by line, for a person to see.
#pragma once
#include <cstddef>
#include <string>

namespace macos::described {

struct SourceWarning {
    size_t line = 0;  // 1-based; 0: the whole text
    std::string message;
};

}  // namespace macos::described
