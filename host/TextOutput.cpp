#include "host/TextOutput.h"

#include <cstdio>

#include "codecs/Utf8.h"
#include "host/Encodings.h"

namespace host {
namespace {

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
        while (plain < bytes.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x7F &&
               bytes[plain] != '\\' && !(quoted && bytes[plain] == '"'))
            ++plain;
        out.append(bytes.data(), plain);
        bytes.remove_prefix(plain);
        if (bytes.empty()) break;
        const codecs::DecodeStep step = codecs::UTF8At(bytes, 0);
        const char32_t code = step.code;
        const size_t length = step.length;
        if (!step.valid) {
            // Each byte of the piece, so the escapes give back the bytes themselves.
            for (size_t k = 0; k < length; ++k)
                AppendEscape(out, "\\x%02X", static_cast<unsigned char>(bytes[k]));
            bytes.remove_prefix(length);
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
