// Telling a capture's encoding and decoding it into UTF-8 with the one UTF-16 codec; the rules
// are in TextEncoding.h.
#include "macos/sources/described/formats/TextEncoding.h"

#include <algorithm>

#include "codecs/ByteOrder.h"
#include "codecs/Unicode.h"
#include "codecs/Utf16.h"
#include "codecs/Utf8.h"
#include "macos/sources/described/formats/TextLines.h"

namespace macos::described {
namespace {

struct EncodingRow {
    TextEncoding encoding;
    std::string_view mark;
    size_t unitBytes;
    codecs::ByteOrder order;
    bool read;
};

using std::string_view_literals::operator""sv;

// One row an encoding. UTF-32's marks stand before UTF-16's: "FF FE 00 00" starts with UTF-16LE's.
constexpr EncodingRow kEncodings[] = {
    {TextEncoding::UTF8, "\xEF\xBB\xBF"sv, 1, codecs::ByteOrder::kBigEndian, true},
    {TextEncoding::UTF32BE, "\x00\x00\xFE\xFF"sv, 4, codecs::ByteOrder::kBigEndian, false},
    {TextEncoding::UTF32LE, "\xFF\xFE\x00\x00"sv, 4, codecs::ByteOrder::kLittleEndian, false},
    {TextEncoding::UTF16BE, "\xFE\xFF"sv, 2, codecs::ByteOrder::kBigEndian, true},
    {TextEncoding::UTF16LE, "\xFF\xFE"sv, 2, codecs::ByteOrder::kLittleEndian, true},
};

const EncodingRow& RowOf(TextEncoding encoding) {
    for (const EncodingRow& row : kEncodings)
        if (row.encoding == encoding) return row;
    return kEncodings[0];
}

bool IsASCIIText(unsigned char byte) { return byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte < 0x7F); }

// Whether the first bytes are ASCII text in units of `unitBytes`, its character at `at` in each
// unit and NUL in the others. Kept to ASCII on purpose: a UTF-8 text never holds a NUL, so
// this cannot take a UTF-8 capture for another encoding, and UTF-16 of other characters without
// a mark is too rare in captures to guess at.
bool UnmarkedASCII(std::string_view bytes, size_t unitBytes, size_t at) {
    size_t probe = std::min(bytes.size(), kUnmarkedProbeBytes) / unitBytes * unitBytes;
    if (probe < kFewestUnmarkedBytes) return false;
    for (size_t i = 0; i < probe; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (i % unitBytes == at ? !IsASCIIText(byte) : byte != 0) return false;
    }
    return true;
}

// UTF-16 bytes as UTF-8 appended to out, each unit that is no character (a lone surrogate, an
// odd last byte) as one U+FFFD: a capture with one damaged unit (a cut copy, a name mangled by
// a tool) still reads as the rest of its lines say, and the caller says where it was.
TextDecoding DecodeUTF16(std::string_view bytes, codecs::ByteOrder order, std::string& out) {
    TextDecoding met;
    out.reserve(out.size() + bytes.size() / 2);
    size_t line = 1;
    char previous = '\0';
    for (size_t at = 0; at < bytes.size();) {
        const codecs::DecodeStep step = codecs::UTF16At(bytes, at, order);
        at += step.length;
        if (!step.valid && met.badUnits++ == 0) met.firstBadLine = line;
        codecs::AppendUTF8(out, step.valid ? step.code : codecs::kReplacementCharacter);
        const char now = step.code < 0x80 ? char(step.code) : 'x';
        line += EndsLine(now, previous);
        previous = now;
    }
    return met;
}

}  // namespace

EncodingFound EncodingOf(std::string_view bytes) {
    for (const EncodingRow& row : kEncodings)
        if (bytes.substr(0, row.mark.size()) == row.mark) return {row.encoding, row.mark.size()};
    if (UnmarkedASCII(bytes, 4, 0)) return {TextEncoding::UTF32LE, 0};
    if (UnmarkedASCII(bytes, 4, 3)) return {TextEncoding::UTF32BE, 0};
    if (UnmarkedASCII(bytes, 2, 0)) return {TextEncoding::UTF16LE, 0};
    if (UnmarkedASCII(bytes, 2, 1)) return {TextEncoding::UTF16BE, 0};
    return {};
}

TextDecoding ToCaptureText(std::string& bytes) {
    const EncodingFound found = EncodingOf(bytes);
    const EncodingRow& row = RowOf(found.encoding);
    TextDecoding met;
    met.encoding = found.encoding;
    if (!row.read) {
        met.refused = "UTF-32 text, which is not read";
        return met;
    }
    if (row.unitBytes == 1) {
        bytes.erase(0, found.markBytes);
        return met;
    }
    std::string text;
    met = DecodeUTF16(std::string_view(bytes).substr(found.markBytes), row.order, text);
    met.encoding = found.encoding;
    bytes.swap(text);
    return met;
}

std::optional<std::string_view> ProbeText(std::string_view start, std::string& decoded) {
    const EncodingFound found = EncodingOf(start);
    const EncodingRow& row = RowOf(found.encoding);
    if (!row.read) return std::nullopt;
    start.remove_prefix(found.markBytes);
    if (row.unitBytes == 1) return start;
    decoded.clear();
    DecodeUTF16(start, row.order, decoded);
    return std::string_view(decoded);
}

bool LooksLikeText(std::string_view text) {
    text = text.substr(0, kPlainProbeBytes);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' &&
            byte != '\r' && byte != 0x1B)
            return false;
    }
    return text.find("\xEF\xBF\xBD") == std::string_view::npos;
}

}  // namespace macos::described
