/*
 * Converts text between Mac Roman and UTF-8 through one 128-entry table for the high bytes, while
 * bytes below 0x80 pass through unchanged in both directions. Encoding to UTF-8 indexes the table
 * and cannot fail; the way back decodes a character and searches the same table for its position.
 * The UTF-8 checks share that decoder, which consumes a view from the front, so what remains of
 * the view tells how far the text was well formed.
 */
#include "codecs/MacRoman.h"

#include <cstdint>
#include <optional>

namespace macos::described {
namespace {

// The characters of the bytes 0x80 to 0xFF, sixteen to a row.
constexpr uint16_t kHighHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The character at the front of the text, which moves past it; absent for bytes that are not
// UTF-8.
std::optional<char32_t> NextCharacter(std::string_view& text) {
    auto byte = [&](size_t i) { return uint8_t(text[i]); };
    // Read without a length check, so the text must not be empty; both callers loop only while it
    // has bytes.
    uint8_t lead = byte(0);
    // Length 0 marks bytes that cannot start a sequence: continuation bytes, C0 and C1 (overlong
    // only), and F5 upward.
    size_t length = lead < 0x80                   ? 1
                    : lead >= 0xC2 && lead < 0xE0 ? 2
                    : lead >= 0xE0 && lead < 0xF0 ? 3
                    : lead >= 0xF0 && lead < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || text.size() < length) return std::nullopt;
    char32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1F
                 : length == 3 ? lead & 0x0F
                               : lead & 0x07;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // The smallest value each length may carry, which refuses overlong forms: E0 80 80 decodes to
    // 0, below 0x800.
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    // The view moves only on success, so after a failure it still starts at the bad sequence;
    // UTF8Prefix counts on this.
    text.remove_prefix(length);
    return c;
}

}  // namespace

std::string MacRomanToUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        // Byte 0x8E gives U+00E9, written C3 A9; byte 0xDB gives U+20AC, written E2 82 AC. Table
        // entries are 16 bits wide, so no four-byte form is needed.
        uint16_t code = kHighHalf[byte - 0x80];
        if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
        } else {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
        }
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

size_t UTF8Prefix(std::string_view bytes) {
    size_t whole = bytes.size();
    while (!bytes.empty())
        if (!NextCharacter(bytes)) break;
    return whole - bytes.size();
}

bool IsUTF8(std::string_view bytes) { return UTF8Prefix(bytes) == bytes.size(); }

std::optional<std::string> UTF8ToMacRoman(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        auto c = NextCharacter(text);
        if (!c) return std::nullopt;
        if (*c < 0x80) {
            out += char(*c);
            continue;
        }
        // A linear search, whose index is the byte's offset from 0x80; reaching 128 means the
        // table lacks the character, and the whole conversion is refused.
        size_t i = 0;
        while (i < 128 && kHighHalf[i] != *c) ++i;
        if (i == 128) return std::nullopt;
        out += char(0x80 + i);
    }
    return out;
}

}  // namespace macos::described
