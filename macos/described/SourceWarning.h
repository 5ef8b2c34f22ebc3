// What a reader of a machine's captured output could not read, by line, for a person to see.
#pragma once
#include <cstddef>
#include <string>
#include <utility>

namespace macos::described {

struct SourceWarning {
    SourceWarning() = default;
    SourceWarning(size_t line, std::string message, std::string kind = {}, std::string advice = {})
        : line(line), message(std::move(message)), kind(std::move(kind)), advice(std::move(advice)) {}

    size_t line = 0;  // 1-based; 0: the whole text
    std::string message;
    // Warnings of one kind in one file fold into one line, "N <kind>, from line L: <advice>"
    // ("50 lines cut at 400 columns, from line 11: capture with `ioreg -lw0` ..."); empty: the
    // message is its own kind.
    std::string kind;
    std::string advice;
};

}  // namespace macos::described
