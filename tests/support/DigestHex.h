// The 32 lower-case hexadecimal digits of a 16-byte digest, as md5sum and RFC 1321 print them.
#pragma once
#include <string>

inline std::string DigestHex(const unsigned char digest[16]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0x0f];
    }
    return text;
}
