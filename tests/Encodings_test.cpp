// Tests of the host's text encoding conversion. Expected UTF-16/UTF-32 bytes are built from a
// byte-order probe, so the same tables hold on little- and big-endian machines.
#include "host/Encodings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace host {
namespace {

using namespace std::string_literals;

// Copies the first stored byte of a 16-bit 1. It is 1 when the low byte comes first and 0 when the
// high byte does. Units picks its shifts by this answer, and the byte-order test picks its
// literals by it.
bool MachineIsLittleEndian() {
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// Units written byte by byte in the machine's order, without the code under test's memcpy.
std::string Units(std::initializer_list<uint32_t> units, int width) {
    // Built by appending, so zero bytes are kept and the length is the number of units times
    // width. An empty list gives an empty string.
    std::string out;
    for (uint32_t u : units) {
        for (int k = 0; k < width; ++k) {
            // For the unit 0x1234 with width 2, a little-endian machine shifts by 0 and then 8,
            // giving 0x34 0x12. A big-endian one shifts by 8 and then 0, giving 0x12 0x34.
            const int shift = MachineIsLittleEndian() ? 8 * k : 8 * (width - 1 - k);
            // The mask keeps one byte per step, and bits above the width are dropped without an
            // error, so a value over 0xFFFF must not be given with width 2.
            out += static_cast<char>((u >> shift) & 0xFF);
        }
    }
    return out;
}

// Takes code units, not characters: U+1F600 has to be written as its pair 0xD83D, 0xDE00. Nothing
// checks the pairing, so tests can also build lone surrogates.
std::string U16(std::initializer_list<uint32_t> units) { return Units(units, 2); }
// Values pass unchecked, so 0x110000 or 0xFFFFFFFF can be built as invalid input.
std::string U32(std::initializer_list<uint32_t> units) { return Units(units, 4); }

TEST(EncodingsTest, TableNamesEveryEncoding) {
    struct Row {
        uint32_t id;
        const char* name;
    };
    const Row rows[] = {
        {kMacRoman, "MacRoman"}, {0x0100, "UTF-16"},     {0x0600, "ASCII"},
        {0x08000100, "UTF-8"},   {0x0C000100, "UTF-32"}, {0xFFFF, "raw"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null name ends the whole test here, leaving the later rows unchecked.
        ASSERT_NE(EncodingName(row.id), nullptr);
        EXPECT_STREQ(EncodingName(row.id), row.name);
        EXPECT_TRUE(IsKnownEncoding(row.id));
    }
    // Several of these are near misses of known ids: 0x0101 follows 0x0100, 0xFFFE and 0x10000
    // surround 0xFFFF, and 0x08000000 and 0x0C000000 lack the 0x0100 of UTF-8 and UTF-32. A lookup
    // that masks or truncates the id would accept some of them.
    for (uint32_t unknown :
         {0x0001u, 0x0101u, 0x0500u, 0x08000000u, 0x0C000000u, 0xFFFEu, 0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(EncodingName(unknown), nullptr);
        EXPECT_FALSE(IsKnownEncoding(unknown));
    }
}

// Each row is checked in both directions, so its text must be fully encodable and its bytes valid.
// Lossy cases need the one-way tests below.
TEST(EncodingsTest, RoundTripsInEachEncoding) {
    struct Row {
        const char* name;
        uint32_t encoding;
        std::u32string text;
        std::string bytes;
    };
    // The s suffix keeps text after an embedded NUL, where a plain literal would stop. The
    // characters sit on length limits: U+07FF is the last of two UTF-8 bytes, U+0800 the first of
    // three, U+10000 the first of four. U+D7FF and U+E000 border the surrogates. For the pair of
    // U+1F600, subtracting 0x10000 leaves 0xF600. Its upper ten bits, 0x3D, give 0xD83D, and its
    // lower ten, 0x200, give 0xDE00.
    const Row rows[] = {
        {"ASCII", kASCII, U"Hi!\t~\x7F\0z"s, "Hi!\t~\x7F\0z"s},
        {"ASCII empty", kASCII, U"", ""},
        {"MacRoman", kMacRoman, U"A\u00C4 \u00E9\u2022\u20AC\uF8FF\u02C7"s,
         "A\x80 \x8E\xA5\xDB\xF0\xFF"s},
        {"MacRoman empty", kMacRoman, U"", ""},
        {"UTF-8", kUTF8, U"a\0\u00E9\u07FF\u0800\u20AC\uFFFF\U00010000\U0001F600\U0010FFFF"s,
         "a\0\xC3\xA9\xDF\xBF\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF\xF0\x90\x80\x80"
         "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"s},
        {"UTF-8 empty", kUTF8, U"", ""},
        {"UTF-8 replacement character", kUTF8, U"\uFFFD", "\xEF\xBF\xBD"},
        {"UTF-16", kUTF16, U"a\0\u00E9\uD7FF\uE000\uFFFF"s,
         U16({0x61, 0x00, 0xE9, 0xD7FF, 0xE000, 0xFFFF})},
        {"UTF-16 surrogate pairs", kUTF16, U"\U00010000\U0001F600\U0010FFFF",
         U16({0xD800, 0xDC00, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF})},
        {"UTF-16 byte-order mark kept", kUTF16, U"\uFEFFA", U16({0xFEFF, 0x41})},
        {"UTF-16 empty", kUTF16, U"", ""},
        {"UTF-32", kUTF32, U"a\0\u20AC\U0001F600\U0010FFFF"s,
         U32({0x61, 0x00, 0x20AC, 0x1F600, 0x10FFFF})},
        {"UTF-32 byte-order mark kept", kUTF32, U"\uFEFFA", U32({0xFEFF, 0x41})},
        {"UTF-32 empty", kUTF32, U"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The result is an optional, so the empty rows demand an empty string: a nullopt would not
        // compare equal to it.
        EXPECT_EQ(Encode(row.text, row.encoding), row.bytes);
        EXPECT_EQ(Decode(row.bytes, row.encoding), row.text);
    }
}

// The bytes are spelled out for both orders instead of coming from Units, so a mistake in its
// shifts cannot hide one in the conversion.
TEST(EncodingsTest, UnitsAreInMachineByteOrder) {
    const std::string utf16 = MachineIsLittleEndian() ? "\x34\x12"s : "\x12\x34"s;
    // The suffix matters here: without it the big-endian literal, which starts with a zero byte,
    // would become an empty string.
    const std::string utf32 = MachineIsLittleEndian() ? "\x56\x34\x01\x00"s : "\x00\x01\x34\x56"s;
    EXPECT_EQ(Encode(U"\u1234", kUTF16), utf16);
    EXPECT_EQ(Encode(U"\U00013456", kUTF32), utf32);
    EXPECT_EQ(Decode(utf16, kUTF16), U"\u1234");
    EXPECT_EQ(Decode(utf32, kUTF32), U"\U00013456");
}

// Position gives the byte: the first character belongs to 0x80, the next to 0x81, and so on up to
// 0xFF. Checking both directions also requires the 128 characters to be distinct, since two bytes
// sharing one could not both come back.
TEST(EncodingsTest, MacRomanHighHalfMatchesTheMacOSRomanTable) {
    const std::string expected =
        u8"ÄÅÇÉÑÖÜáàâäãåçéè"        // 0x80
        u8"êëíìîïñóòôöõúùûü"        // 0x90
        u8"†°¢£§•¶ß®©™´¨≠ÆØ"        // 0xA0
        u8"∞±≤≥¥µ∂∑∏π∫ªºΩæø"        // 0xB0
        u8"¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ"   // 0xC0
        u8"–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ"        // 0xD0
        u8"‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ"        // 0xE0
        u8"\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";  // 0xF0
    std::string high;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // never end.
    for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
    EXPECT_EQ(Convert(high, kMacRoman, kUTF8), expected);
    EXPECT_EQ(Convert(expected, kUTF8, kMacRoman), high);
}

TEST(EncodingsTest, MacRomanBytesToUTF8AndBack) {
    struct Row {
        const char* name;
        std::string macRoman;
        std::string utf8;
    };
    // Both sides are written as bytes, so these rows do not depend on how the compiler reads this
    // source. For example 0xDB becomes U+20AC, which UTF-8 writes as E2 82 AC.
    const Row rows[] = {
        {"0x80 A diaeresis", "\x80", "\xC3\x84"},
        {"0x8E e acute", "\x8E", "\xC3\xA9"},
        {"0xA5 bullet", "\xA5", "\xE2\x80\xA2"},
        {"0xDB euro sign", "\xDB", "\xE2\x82\xAC"},
        {"0xF0 Apple logo", "\xF0", "\xEF\xA3\xBF"},
        {"0xCA no-break space", "\xCA", "\xC2\xA0"},
        {"ASCII half unchanged", "Mac OS X 10.4", "Mac OS X 10.4"},
        {"mixed", "Caf\x8E \xA5 5\xDB", "Caf\xC3\xA9 \xE2\x80\xA2 5\xE2\x82\xAC"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Convert(row.macRoman, kMacRoman, kUTF8), row.utf8);
        EXPECT_EQ(Convert(row.utf8, kUTF8, kMacRoman), row.macRoman);
    }
}

TEST(EncodingsTest, InvalidUTF8GivesOneReplacementPerMaximalSubpart) {
    struct Row {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // A cut-off but so far valid start counts once: E2 82 gives one replacement. A byte that
    // cannot continue the sequence is looked at afresh: 80 may not follow E0, so E0 80 AF gives
    // three. In the worked example F1 80 80, E1 80 and C2 give one each before b, then 80 gives
    // one before c, and 80 BF give two before d.
    const Row rows[] = {
        {"lone continuation", "a\x80z", U"a\uFFFDz"},
        {"two lone continuations", "\x80\xBF", U"\uFFFD\uFFFD"},
        {"lead byte C0 is never valid", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"lead byte C1 is never valid", "\xC1\xBF", U"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"high surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"low surrogate", "\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD"},
        {"last before surrogates is valid", "\xED\x9F\xBF", U"\uD7FF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead byte F5", "\xF5\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead byte FF", "\xFF", U"\uFFFD"},
        {"truncated two-byte at end", "a\xC3", U"a\uFFFD"},
        {"truncated three-byte at end", "\xE2\x82", U"\uFFFD"},
        {"truncated four-byte at end", "\xF0\x9F\x98", U"\uFFFD"},
        {"truncated sequence before ASCII", "\xE2\x82z", U"\uFFFDz"},
        {"truncated sequence before a lead", "\xE2\x82\xC3\xA9", U"\uFFFD\u00E9"},
        {"worked example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Decode(row.bytes, kUTF8), row.expected);
    }
}

TEST(EncodingsTest, InvalidUTF16AndUTF32GiveReplacements) {
    struct Row {
        const char* name;
        uint32_t encoding;
        std::string bytes;
        std::u32string expected;
    };
    // A high surrogate without its low half must not swallow the next unit: in D83D D83D DE00 the
    // first becomes a replacement and the second still pairs with DE00. Leftover bytes shorter
    // than a unit give one replacement together, whether one or three remain.
    const Row rows[] = {
        {"UTF-16 lone high surrogate at end", kUTF16, U16({0x41, 0xD83D}), U"A\uFFFD"},
        {"UTF-16 high surrogate before a letter", kUTF16, U16({0xD83D, 0x41}), U"\uFFFDA"},
        {"UTF-16 lone low surrogate", kUTF16, U16({0xDE00, 0x41}), U"\uFFFDA"},
        {"UTF-16 pair in the wrong order", kUTF16, U16({0xDE00, 0xD83D}), U"\uFFFD\uFFFD"},
        {"UTF-16 two highs then a low", kUTF16, U16({0xD83D, 0xD83D, 0xDE00}), U"\uFFFD\U0001F600"},
        {"UTF-16 odd trailing byte", kUTF16, U16({0x41}) + "\x42", U"A\uFFFD"},
        {"UTF-16 single byte", kUTF16, "\x41", U"\uFFFD"},
        {"UTF-32 above U+10FFFF", kUTF32, U32({0x41, 0x110000}), U"A\uFFFD"},
        {"UTF-32 all bits set", kUTF32, U32({0xFFFFFFFF}), U"\uFFFD"},
        {"UTF-32 surrogates", kUTF32, U32({0xD800, 0xDFFF, 0xE000}), U"\uFFFD\uFFFD\uE000"},
        {"UTF-32 one trailing byte", kUTF32, U32({0x41}) + "\x42", U"A\uFFFD"},
        {"UTF-32 three trailing bytes", kUTF32, U32({0x41}) + "\x42\x43\x44", U"A\uFFFD"},
        {"UTF-32 only two bytes", kUTF32, "\x41\x00"s, U"\uFFFD"},
        {"ASCII high bytes", kASCII, "a\x80\xFFz", U"a\uFFFD\uFFFDz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Decode(row.bytes, row.encoding), row.expected);
    }
}

TEST(EncodingsTest, UnencodableCharactersBecomeQuestionMarksOrReplacements) {
    struct Row {
        const char* name;
        uint32_t encoding;
        std::u32string text;
        std::string expected;
    };
    const Row rows[] = {
        {"ASCII", kASCII, U"a\u00E9\u20AC\U0001F600\uFFFDz", "a????z"},
        {"MacRoman", kMacRoman, U"\u00E9\u0141\U0001F600\u00A4A", "\x8E???A"},
        {"UTF-8 surrogate", kUTF8, U"a\xD800z", "a\xEF\xBF\xBDz"},
        {"UTF-8 above U+10FFFF", kUTF8, U"\x110000", "\xEF\xBF\xBD"},
        {"UTF-16 surrogate code point", kUTF16, U"\xDC00", U16({0xFFFD})},
        {"UTF-16 above U+10FFFF", kUTF16, U"\x110000", U16({0xFFFD})},
        {"UTF-32 surrogate code point", kUTF32, U"\xD800", U32({0xFFFD})},
        {"UTF-32 above U+10FFFF", kUTF32, U"\xFFFFFFFF", U32({0xFFFD})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Encode(row.text, row.encoding), row.expected);
    }
}

TEST(EncodingsTest, ConvertsBetweenEncodings) {
    struct Row {
        const char* name;
        std::string bytes;
        uint32_t from;
        uint32_t to;
        // A nullopt means the conversion is refused, which differs from the empty string that
        // empty input gives.
        std::optional<std::string> expected;
    };
    // Equal known encodings hand the bytes back undecoded, so invalid input survives there but is
    // repaired between different encodings. Raw converts to raw only, although Decode refuses it,
    // so that case cannot go through characters. Equal ids are not enough by themselves: 0x1234 to
    // 0x1234 is still refused.
    const Row rows[] = {
        {"UTF-8 to UTF-16 with a pair", "a\xF0\x9F\x98\x80", kUTF8, kUTF16,
         U16({0x61, 0xD83D, 0xDE00})},
        {"UTF-16 to UTF-8", U16({0xE9, 0xD83D, 0xDE00}), kUTF16, kUTF8, "\xC3\xA9\xF0\x9F\x98\x80"},
        {"UTF-32 to UTF-16", U32({0x20AC, 0x10FFFF}), kUTF32, kUTF16,
         U16({0x20AC, 0xDBFF, 0xDFFF})},
        {"UTF-16 to UTF-32", U16({0xD800, 0xDC00}), kUTF16, kUTF32, U32({0x10000})},
        {"MacRoman to UTF-16", "\xDB", kMacRoman, kUTF16, U16({0x20AC})},
        {"UTF-8 to ASCII", "Caf\xC3\xA9", kUTF8, kASCII, "Caf?"},
        {"ASCII high byte to UTF-8", "\xE9", kASCII, kUTF8, "\xEF\xBF\xBD"},
        {"invalid UTF-8 repaired on the way", "a\xFFz", kUTF8, kUTF16, U16({0x61, 0xFFFD, 0x7A})},
        {"same encoding keeps invalid UTF-8", "a\xFF\xC0z", kUTF8, kUTF8, "a\xFF\xC0z"},
        {"same encoding keeps odd UTF-16", "\x41\x00\x42"s, kUTF16, kUTF16, "\x41\x00\x42"s},
        {"same encoding keeps ASCII high bytes", "\x80", kASCII, kASCII, "\x80"},
        {"raw to raw unchanged", "\x00\xFF\x80"s, kNoEncoding, kNoEncoding, "\x00\xFF\x80"s},
        {"raw to UTF-8", "abc", kNoEncoding, kUTF8, std::nullopt},
        {"UTF-8 to raw", "abc", kUTF8, kNoEncoding, std::nullopt},
        {"MacRoman to raw", "abc", kMacRoman, kNoEncoding, std::nullopt},
        {"unknown source", "abc", 0x1234, kUTF8, std::nullopt},
        {"unknown target", "abc", kUTF8, 0x1234, std::nullopt},
        {"unknown on both sides, equal", "abc", 0x1234, 0x1234, std::nullopt},
        {"empty input", "", kUTF8, kUTF32, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Convert(row.bytes, row.from, row.to), row.expected);
    }
}

// Both functions must answer nullopt rather than an empty string, which is the valid result for
// empty text in a real encoding.
TEST(EncodingsTest, RawAndUnknownEncodingsHaveNoCharacters) {
    for (uint32_t encoding : {kNoEncoding, 0x0001u, 0x0C000000u}) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(Decode("abc", encoding), std::nullopt);
        EXPECT_EQ(Encode(U"abc", encoding), std::nullopt);
    }
}

}  // namespace
}  // namespace host
