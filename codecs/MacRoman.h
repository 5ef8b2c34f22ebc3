// Mac OS Roman, as ioreg prints strings, the services keep the system font's name and the host
// keeps its default text, from the project's one table of it: byte to character and back, and
// to and from UTF-8, the machine file's text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace codecs {

// Each byte below 0x80 is itself; each byte from 0x80 is the Mac OS Roman character of that byte
// (0xDB the euro sign, as Mac OS X has it, and 0xF0 the Apple logo, U+F8FF). Every byte decodes.
char32_t MacRomanCharacter(unsigned char byte);
// The byte of the character; absent when Mac Roman has none for it.
std::optional<unsigned char> MacRomanByte(char32_t code);

// The Mac Roman text as UTF-8.
std::string MacRomanToUTF8(std::string_view text);
// The UTF-8 text as Mac Roman bytes; absent when it is not UTF-8 or holds a character Mac Roman
// has no byte for.
std::optional<std::string> UTF8ToMacRoman(std::string_view text);

}  // namespace codecs
