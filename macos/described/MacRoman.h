// Mac Roman text, as ioreg prints strings, turned into UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace macos::described {

// Each byte below 0x80 is itself; each byte from 0x80 is the Mac OS Roman character of that byte
// (0xDB the euro sign, as Mac OS X has it).
std::string MacRomanToUTF8(std::string_view text);

}  // namespace macos::described
