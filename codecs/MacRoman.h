// Mac Roman text, as ioreg prints strings and the services keep the system font's name, to and
// from UTF-8, the machine file's text, from one table; and checks of UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace macos::described {

// Each byte below 0x80 is itself; each byte from 0x80 is the Mac OS Roman character of that byte
// (0xDB the euro sign, as Mac OS X has it).
std::string MacRomanToUTF8(std::string_view text);
// The UTF-8 text as Mac Roman bytes; absent when it is not UTF-8 or holds a character Mac Roman
// has no byte for.
std::optional<std::string> UTF8ToMacRoman(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no surrogates, no overlong forms, nothing past
// U+10FFFF).
bool IsUTF8(std::string_view bytes);
// The length of the longest well-formed UTF-8 start of the bytes.
size_t UTF8Prefix(std::string_view bytes);

}  // namespace macos::described
