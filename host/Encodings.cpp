// Text encoding conversion between the host's encoding identifiers; the rules are in Encodings.h.
// The characters come from the project's codecs, each bad piece replaced here by the host's rule;
// UTF-16 and UTF-32 units are in the machine's own order.
#include "host/Encodings.h"

#include "codecs/ByteOrder.h"
#include "codecs/MacRoman.h"
#include "codecs/Unicode.h"
#include "codecs/Utf16.h"
#include "codecs/Utf8.h"

namespace host {
namespace {

using codecs::kReplacementCharacter;

struct EncodingRow {
    uint32_t id;
    const char* name;
};

// An identifier is known when it has a row here. The switches in Decode and Encode list the same
// identifiers except kNoEncoding, which is known but has no characters; a new text encoding needs
// a row and both cases.
constexpr EncodingRow kEncodingRows[] = {
    {kMacRoman, "MacRoman"}, {kUTF16, "UTF-16"}, {kASCII, "ASCII"},
    {kUTF8, "UTF-8"},        {kUTF32, "UTF-32"}, {kNoEncoding, "raw"},
};

std::u32string DecodeASCII(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, a byte such as 0x80 is negative and would pass the test below;
        // unsigned char keeps it at 128.
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x80 ? char32_t{b} : kReplacementCharacter;
    }
    return out;
}

std::u32string DecodeMacRoman(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (char c : bytes) out += codecs::MacRomanCharacter(static_cast<unsigned char>(c));
    return out;
}

// One U+FFFD for each maximal invalid subpart.
std::u32string DecodeUTF8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const codecs::DecodeStep step = codecs::UTF8At(bytes, at);
        out += step.valid ? step.code : kReplacementCharacter;
        // The step's length covers bad pieces too and must be at least 1, or the loop would not
        // end.
        at += step.length;
    }
    return out;
}

// One U+FFFD for each unpaired surrogate and for an odd last byte.
std::u32string DecodeUTF16(std::string_view bytes) {
    std::u32string out;
    // The extra one is for an odd last byte: 5 bytes can give 2 units and one U+FFFD.
    out.reserve(bytes.size() / 2 + 1);
    for (size_t at = 0; at < bytes.size();) {
        const codecs::DecodeStep step = codecs::UTF16At(bytes, at, codecs::kMachineOrder);
        out += step.valid ? step.code : kReplacementCharacter;
        at += step.length;
    }
    return out;
}

std::u32string DecodeUTF32(std::string_view bytes) {
    // Only whole units are read in the loop; the 1 to 3 bytes left over become a single U+FFFD
    // after it, so 6 bytes give two characters.
    const size_t units = bytes.size() / 4;
    std::u32string out;
    out.reserve(units + 1);
    for (size_t k = 0; k < units; ++k) {
        const char32_t unit = codecs::UnitAt(bytes, 4 * k, 4, codecs::kMachineOrder);
        out += codecs::IsScalarValue(unit) ? unit : kReplacementCharacter;
    }
    if (bytes.size() % 4 != 0) out += kReplacementCharacter;
    return out;
}

std::string EncodeASCII(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string EncodeMacRoman(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out += static_cast<char>(codecs::MacRomanByte(c).value_or('?'));
    return out;
}

std::string EncodeUTF8(std::u32string_view text) {
    std::string out;
    // A lower bound, exact for ASCII text; other characters take more bytes and the string grows.
    out.reserve(text.size());
    for (char32_t c : text) codecs::AppendUTF8(out, c);
    return out;
}

std::string EncodeUTF16(std::u32string_view text) {
    std::string out;
    // Also a lower bound: characters above U+FFFF take 4 bytes rather than 2.
    out.reserve(2 * text.size());
    for (char32_t c : text) codecs::AppendUTF16(out, c, codecs::kMachineOrder);
    return out;
}

std::string EncodeUTF32(std::u32string_view text) {
    std::string out;
    out.reserve(4 * text.size());
    for (char32_t c : text) {
        // The check is made here, whereas the UTF-8 and UTF-16 encoders pass each code point to
        // the codecs as it is.
        const char32_t unit = codecs::IsScalarValue(c) ? c : kReplacementCharacter;
        codecs::AppendUnit(out, unit, 4, codecs::kMachineOrder);
    }
    return out;
}

}  // namespace

const char* EncodingName(uint32_t encoding) {
    for (const EncodingRow& row : kEncodingRows) {
        if (row.id == encoding) return row.name;
    }
    return nullptr;
}

// Relies on every row having a name, since null means "not found".
bool IsKnownEncoding(uint32_t encoding) { return EncodingName(encoding) != nullptr; }

std::optional<std::u32string> Decode(std::string_view bytes, uint32_t encoding) {
    switch (encoding) {
        case kMacRoman:
            return DecodeMacRoman(bytes);
        case kUTF16:
            return DecodeUTF16(bytes);
        case kASCII:
            return DecodeASCII(bytes);
        case kUTF8:
            return DecodeUTF8(bytes);
        case kUTF32:
            return DecodeUTF32(bytes);
        // Takes in both kNoEncoding and unknown identifiers; a caller that must tell them apart
        // can ask IsKnownEncoding.
        default:
            return std::nullopt;
    }
}

std::optional<std::string> Encode(std::u32string_view text, uint32_t encoding) {
    switch (encoding) {
        case kMacRoman:
            return EncodeMacRoman(text);
        case kUTF16:
            return EncodeUTF16(text);
        case kASCII:
            return EncodeASCII(text);
        case kUTF8:
            return EncodeUTF8(text);
        case kUTF32:
            return EncodeUTF32(text);
        default:
            return std::nullopt;
    }
}

std::optional<std::string> Convert(std::string_view bytes, uint32_t from, uint32_t to) {
    // Must come before the next line, which would otherwise hand back a copy for an unknown
    // identifier given on both sides.
    if (!IsKnownEncoding(from) || !IsKnownEncoding(to)) return std::nullopt;
    // The one way raw bytes give a result.
    if (from == to) return std::string(bytes);
    const std::optional<std::u32string> text = Decode(bytes, from);  // nullopt for raw bytes
    if (!text) return std::nullopt;
    // A raw target is refused here, by Encode; a raw source has already stopped above.
    return Encode(*text, to);
}

}  // namespace host
