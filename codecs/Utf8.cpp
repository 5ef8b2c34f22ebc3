// UTF-8 decoding by steps and encoding of one character; the rules are in Utf8.h.
#include "codecs/Utf8.h"

#include <cstdint>

#include "codecs/Unicode.h"

namespace codecs {

DecodeStep UTF8At(std::string_view bytes, size_t at) {
    DecodeStep step;
    if (at >= bytes.size()) return step;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const uint8_t lead = byte(at);
    step.length = 1;
    if (lead < 0x80) {
        step.code = lead;
        step.valid = true;
        return step;
    }
    // The range of the first continuation byte is narrowed for E0, ED, F0 and F4: that is what
    // rules out overlong forms, surrogates and values above U+10FFFF byte by byte, so a piece
    // ends at the first byte that no well-formed sequence could have there.
    size_t trail = 0;
    char32_t code = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return step;  // C0, C1, F5..FF and a continuation byte start nothing
    }
    for (size_t k = 1; k <= trail; ++k) {
        const size_t i = at + k;
        if (i >= bytes.size() || byte(i) < low || byte(i) > high) return step;
        code = (code << 6) | (byte(i) & 0x3F);
        step.length = k + 1;
        low = 0x80;
        high = 0xBF;
    }
    step.code = code;
    step.valid = true;
    return step;
}

size_t EncodeUTF8(char32_t code, char (&out)[kMostUTF8Bytes]) {
    if (!IsScalarValue(code)) code = kReplacementCharacter;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

void AppendUTF8(std::string& out, char32_t code) {
    char bytes[kMostUTF8Bytes];
    out.append(bytes, EncodeUTF8(code, bytes));
}

size_t UTF8Prefix(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const DecodeStep step = UTF8At(bytes, at);
        if (!step.valid) break;
        at += step.length;
    }
    return at;
}

bool IsUTF8(std::string_view bytes) { return UTF8Prefix(bytes) == bytes.size(); }

}  // namespace codecs
