// Unicode text into Mac Roman, and checks of UTF-8: the machine file states every string as
// Unicode text, while the services keep the system font's name in Mac Roman (MacRoman.h turns
// Mac Roman into UTF-8). Relies only on the standard library.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace macos::described {

// Whether the bytes are well-formed UTF-8 (no surrogates, no overlong forms, nothing past
// U+10FFFF).
bool IsUTF8(std::string_view bytes);
// The length of the longest well-formed UTF-8 start of the bytes.
size_t UTF8Prefix(std::string_view bytes);
// The UTF-8 text as Mac Roman bytes; absent when it is not UTF-8 or holds a character Mac Roman
// has no byte for.
std::optional<std::string> UTF8ToMacRoman(std::string_view text);

}  // namespace macos::described
