// What a reader of a machine's captured output could not read, by line, for a person to see.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "codecs/Utf8.h"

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

// A piece of a file named in a message: at most kMostQuoted characters, then "…", so that a
// hostile file cannot make a message as long as itself, and a character is never cut in two.
constexpr size_t kMostQuoted = 40;
inline std::string Excerpt(std::string_view text) {
    size_t end = 0;
    auto continues = [&](size_t at) {
        return at < text.size() && codecs::IsUTF8Continuation(static_cast<unsigned char>(text[at]));
    };
    // A character is a byte and at most three continuation bytes, however bad the bytes are.
    for (size_t characters = 0; end < text.size() && characters < kMostQuoted; ++characters) {
        ++end;
        for (int more = 0; more < 3 && continues(end); ++more) ++end;
    }
    return std::string(text.substr(0, end)) + (end < text.size() ? "\u2026" : "");
}

}  // namespace macos::described
