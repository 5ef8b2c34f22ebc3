// Text encoding conversion between the host's encoding identifiers; the rules are in Encodings.h.
// Units of UTF-16 and UTF-32 are moved with memcpy, which keeps the machine's byte order without
// knowing it.
#include "host/Encodings.h"

#include <cstring>

namespace host {
namespace {

// Decoders append one of these for each bad piece of input, and the UTF encoders put it in place
// of a value that is not a scalar value.
constexpr char32_t kReplacement = 0xFFFD;

struct EncodingRow {
    uint32_t id;
    const char* name;
};

// Decides which identifiers count as known, since IsKnownEncoding asks EncodingName, which
// searches here. A new encoding needs a row here and a case in both Decode and Encode; with the
// row alone, Convert could only copy it onto itself. The raw row makes kNoEncoding known although
// it has no decoder.
constexpr EncodingRow kEncodingRows[] = {
    {kMacRoman, "MacRoman"}, {kUTF16, "UTF-16"}, {kASCII, "ASCII"},
    {kUTF8, "UTF-8"},        {kUTF32, "UTF-32"}, {kNoEncoding, "raw"},
};

// Mac OS Roman, bytes 0x80..0xFF, 16 to a row.
constexpr char16_t kMacRomanHigh[128] = {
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

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// True for code points that may stand in well-formed UTF text: 0xD7FF and 0xE000 pass, 0xD800 and
// 0x110000 do not.
bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && !IsSurrogate(c); }

// char may be signed, so it is cast before it is widened: otherwise 0xE2 could become a negative
// number and miss the range tests in the decoders.
uint8_t ByteAt(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

std::u32string DecodeASCII(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = ByteAt(bytes, i);
        out += b < 0x80 ? char32_t{b} : kReplacement;
    }
    return out;
}

std::u32string DecodeMacRoman(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = ByteAt(bytes, i);
        // The table starts at byte 0x80, so the index runs from 0 to 127: byte 0xDB reads entry
        // 0x5B.
        out += b < 0x80 ? char32_t{b} : char32_t{kMacRomanHigh[b - 0x80]};
    }
    return out;
}

// The lead byte fixes how many continuation bytes must follow and gives the top bits; each
// continuation byte then shifts in six more. For E2 82 AC the value goes 0x2, 0x82, 0x20AC. Every
// turn of the outer loop consumes at least one byte, so malformed input cannot stall it.
std::u32string DecodeUTF8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t lead = ByteAt(bytes, i);
        if (lead < 0x80) {
            out += char32_t{lead};
            ++i;
            continue;
        }
        // The range of the first continuation byte is narrowed for E0, ED, F0 and F4: that is what
        // rules out overlong forms, surrogates and values above U+10FFFF byte by byte.
        size_t trail = 0;
        char32_t value = 0;
        uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            // With this limit ED refuses A0, so ED A0 80 (a surrogate) gives three U+FFFD: one for
            // the lead alone, then one each for A0 and 80, which cannot start a sequence.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Stray continuation bytes 80..BF, C0 and C1 (overlong whatever follows) and F5..FF
            // can start nothing, so each is replaced on its own.
            out += kReplacement;
            ++i;
            continue;
        }
        ++i;
        bool complete = true;
        for (size_t k = 0; k < trail; ++k) {
            // The length is tested first, so a sequence cut off by the end of the input reads
            // nothing beyond it.
            if (i >= bytes.size() || ByteAt(bytes, i) < low || ByteAt(bytes, i) > high) {
                complete = false;  // the byte that broke the sequence starts the next one
                break;
            }
            value = (value << 6) | (ByteAt(bytes, i) & 0x3F);
            ++i;
            low = 0x80;
            high = 0xBF;
        }
        out += complete ? value : kReplacement;
    }
    return out;
}

std::u32string DecodeUTF16(std::string_view bytes) {
    const size_t units = bytes.size() / 2;
    auto unitAt = [&bytes](size_t k) {
        uint16_t u;
        // The view may start at any address, so reading through a uint16_t pointer could be
        // misaligned; memcpy has no such demand.
        std::memcpy(&u, bytes.data() + 2 * k, sizeof u);
        return char32_t{u};
    };
    std::u32string out;
    out.reserve(units + 1);
    size_t k = 0;
    while (k < units) {
        const char32_t u = unitAt(k);
        // A high surrogate is joined only with a low one right after it, and k + 1 < units keeps
        // the look-ahead inside the input. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char32_t next = unitAt(k + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out += 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
                k += 2;
                continue;
            }
        }
        // An unpaired surrogate uses up only its own unit, so in D800 0041 the 'A' is still
        // decoded.
        out += IsSurrogate(u) ? kReplacement : u;
        ++k;
    }
    if (bytes.size() % 2 != 0) out += kReplacement;
    return out;
}

std::u32string DecodeUTF32(std::string_view bytes) {
    const size_t units = bytes.size() / 4;
    std::u32string out;
    out.reserve(units + 1);
    for (size_t k = 0; k < units; ++k) {
        uint32_t u;
        std::memcpy(&u, bytes.data() + 4 * k, sizeof u);
        out += IsScalarValue(u) ? char32_t{u} : kReplacement;
    }
    if (bytes.size() % 4 != 0) out += kReplacement;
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
    for (char32_t c : text) {
        char byte = '?';
        if (c < 0x80) {
            byte = static_cast<char>(c);
        } else {
            // Searches the decoding table from value to index, so both directions share one table
            // and cannot drift apart. U+20AC is found at 0x5B and written as 0xDB.
            for (size_t k = 0; k < 128; ++k) {
                if (kMacRomanHigh[k] == c) {
                    byte = static_cast<char>(0x80 + k);
                    break;
                }
            }
        }
        out += byte;
    }
    return out;
}

std::string EncodeUTF8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Must come before the length is chosen: a surrogate is below 0x10000 and would otherwise
        // be written as three bytes that DecodeUTF8 refuses.
        if (!IsScalarValue(c)) c = kReplacement;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // For U+20AC the top four bits are 2, giving E2; the next six are 02, giving 82; the
            // last six are 2C, giving AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void AppendUnit16(std::string& out, uint16_t u) {
    char bytes[sizeof u];
    std::memcpy(bytes, &u, sizeof u);
    out.append(bytes, sizeof bytes);
}

std::string EncodeUTF16(std::u32string_view text) {
    std::string out;
    out.reserve(2 * text.size());
    for (char32_t c : text) {
        if (!IsScalarValue(c)) c = kReplacement;
        if (c < 0x10000) {
            AppendUnit16(out, static_cast<uint16_t>(c));
        } else {
            // Taking off 0x10000 leaves 20 bits, ten for each unit: U+1F600 leaves 0xF600, whose
            // halves 0x3D and 0x200 give D83D DE00.
            AppendUnit16(out, static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            AppendUnit16(out, static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::string EncodeUTF32(std::u32string_view text) {
    std::string out;
    out.reserve(4 * text.size());
    for (char32_t c : text) {
        const uint32_t u = IsScalarValue(c) ? c : kReplacement;
        char bytes[sizeof u];
        std::memcpy(bytes, &u, sizeof u);
        out.append(bytes, sizeof bytes);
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
        default:
            // kNoEncoding lands here along with unknown identifiers; Convert relies on that to
            // refuse raw input, and on the same branch in Encode to refuse raw output.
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
    // Tested before equality, so an unknown identifier is refused even when both sides are the
    // same.
    if (!IsKnownEncoding(from) || !IsKnownEncoding(to)) return std::nullopt;
    // Must come before decoding: raw to raw is a plain copy, though Decode would refuse it, and
    // decoding would turn bad bytes into U+FFFD.
    if (from == to) return std::string(bytes);
    const std::optional<std::u32string> text = Decode(bytes, from);  // nullopt for raw bytes
    if (!text) return std::nullopt;
    return Encode(*text, to);
}

}  // namespace host
