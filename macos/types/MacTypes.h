// The scalar types of the Mac OS services, at the widths the 32-bit PowerPC system gives them.
#pragma once
#include <cstdint>

namespace macos {

using SInt8 = int8_t;
using UInt8 = uint8_t;
using SInt16 = int16_t;
using UInt16 = uint16_t;
using SInt32 = int32_t;
using UInt32 = uint32_t;
using SInt64 = int64_t;
using UInt64 = uint64_t;
using OSErr = int16_t;
using OSStatus = int32_t;
using OSType = uint32_t;
using Boolean = unsigned char;

constexpr OSErr noErr = 0;

// A four-character code, first character in the most significant byte: FourCharCode("sys1").
constexpr OSType FourCharCode(const char (&code)[5]) {
    return (OSType(UInt8(code[0])) << 24) | (OSType(UInt8(code[1])) << 16) |
           (OSType(UInt8(code[2])) << 8) | OSType(UInt8(code[3]));
}

}  // namespace macos
