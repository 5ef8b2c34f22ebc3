/*
 * Turns the bytes of a string into text for people, in two separate ways. One decodes them in
 * their encoding, writes the characters as UTF-8, then encodes them back to learn whether anything
 * was lost. The other walks the bytes as UTF-8, copying what is harmless and escaping the rest. No
 * state is kept between calls, so they may come in any order.
 */
#include "host/TextOutput.h"

#include <cstdio>

#include "host/Encodings.h"

namespace host {
namespace {

// The length of the well-formed UTF-8 sequence at the start of bytes, with its code point; 0
// when it is not one (overlong forms, surrogates and values above U+10FFFF included).
size_t SequenceAt(std::string_view bytes, char32_t& code) {
    // The lead byte is read before any size check, so bytes must not be empty; Printable leaves
    // its loop first. The cast keeps bytes above 0x7F from turning negative where char is signed.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length;
    char32_t low;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, low = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // The low bound catches overlong forms that pass the tests above: E0 80 80 gives code 0, below
    // 0x800. F4 90 80 80 gives 0x110000 and fails the upper bound.
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool ActsOnTheLine(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x200E || code == 0x200F ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

}  // namespace

RepairedText TextOf(std::string_view bytes, uint32_t encoding) {
    RepairedText result;
    auto characters = Decode(bytes, encoding);
    if (!characters) return result;
    result.text = Encode(*characters, kUTF8);
    auto back = Encode(*characters, encoding);
    // A piece replaced during decoding encodes back to other bytes than it came from, so the
    // comparison fails.
    result.exact = result.text && back && *back == bytes;
    return result;
}

std::string RepairedUTF8(std::string_view bytes) {
    return TextOf(bytes, kUTF8).text.value_or(std::string());
}

std::string Printable(std::string_view bytes, bool quoted) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        // A run of printable ASCII that needs no escape goes over whole.
        size_t plain = 0;
        // Bytes from 0x80 up stop the run whether char is signed (they are negative) or unsigned
        // (they exceed 0x7E).
        while (plain < bytes.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x7F &&
               bytes[plain] != '\\' && !(quoted && bytes[plain] == '"'))
            ++plain;
        out.append(bytes.data(), plain);
        bytes.remove_prefix(plain);
        if (bytes.empty()) break;
        char32_t code = 0;
        size_t length = SequenceAt(bytes, code);
        if (length == 0) {
            AppendEscape(out, "\\x%02X", static_cast<unsigned char>(bytes[0]));
            // Only one byte is dropped, so a good character after a bad byte survives: E2 41
            // becomes \xE2 and then a plain A.
            bytes.remove_prefix(1);
            continue;
        }
        if (code == '\n') {
            out += "\\n";
        } else if (code == '\r') {
            out += "\\r";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code == '\\') {
            out += "\\\\";
        } else if (code == '"' && quoted) {
            out += "\\\"";
        } else if (code < 0x20 || code == 0x7F) {
            AppendEscape(out, "\\x%02X", unsigned(code));
        } else if (ActsOnTheLine(code)) {
            AppendEscape(out, "\\u%04X", unsigned(code));
        } else {
            out.append(bytes.data(), length);
        }
        bytes.remove_prefix(length);
    }
    return out;
}

}  // namespace host
