// Upper-case hexadecimal digits, the high four bits of a byte first: the formatted Ethernet
// address and the machine identifier write bytes this way.
#pragma once

// Writes the byte's two digits at out.
inline void PutHexDigits(unsigned char byte, char* out) {
    static const char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[byte >> 4];
    out[1] = kDigits[byte & 0x0F];
}
