// Telling a capture's encoding by its first bytes, and the UTF-8 text its bytes become.
#include "macos/sources/described/formats/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using macos::described::TextEncoding;

// Checks both ways of telling an encoding, by a mark and by where the NUL bytes fall in unmarked
// ASCII. Input that fits neither comes back as UTF-8 with no mark, so UTF-8 is also the answer
// when in doubt.
TEST(TextEncodingTest, EncodingOfFirstBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        // Length of the mark itself, 0 when the encoding was told without one.
        size_t markBytes;
    };
    // An explicit length keeps NULs in a row, since std::string built from a bare literal stops at
    // the first one. FF FE 00 00 also begins with the UTF-16LE mark FF FE, so the longer mark has
    // to win. In the last row E9 00 is a sound UTF-16LE unit, yet that one byte above 7F turns the
    // answer back to UTF-8.
    const Case cases[] = {
        {"plain ASCII", "hw.ncpu: 2\n", TextEncoding::UTF8, 0},
        {"UTF-8 mark", "\xEF\xBB\xBFhw", TextEncoding::UTF8, 3},
        {"UTF-16LE mark", "\xFF\xFEh\0", TextEncoding::UTF16LE, 2},
        {"UTF-16BE mark", "\xFE\xFF\0h", TextEncoding::UTF16BE, 2},
        {"UTF-32LE mark, which starts as UTF-16LE's", std::string("\xFF\xFE\0\0h\0\0\0", 8), TextEncoding::UTF32LE, 4},
        {"UTF-32BE mark", std::string("\0\0\xFE\xFF\0\0\0h", 8), TextEncoding::UTF32BE, 4},
        {"unmarked UTF-16LE ASCII", std::string("h\0w\0.\0n\0c\0p\0u\0:\0", 16), TextEncoding::UTF16LE, 0},
        {"unmarked UTF-16BE ASCII", std::string("\0h\0w\0.\0n\0c\0p\0u\0:", 16), TextEncoding::UTF16BE, 0},
        {"unmarked UTF-32LE ASCII", std::string("h\0\0\0w\0\0\0.\0\0\0n\0\0\0", 16), TextEncoding::UTF32LE, 0},
        {"too short to tell without a mark", std::string("h\0w\0.\0", 6), TextEncoding::UTF8, 0},
        {"a NUL out of step is not UTF-16", std::string("h\0w\0.\0n\0\0cpu:\0a", 16), TextEncoding::UTF8, 0},
        {"unmarked UTF-16 of a character past ASCII is not guessed", std::string("h\0\xE9\0.\0n\0c\0p\0u\0:\0", 16), TextEncoding::UTF8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = macos::described::EncodingOf(c.bytes);
        EXPECT_EQ(found.encoding, c.encoding);
        EXPECT_EQ(found.markBytes, c.markBytes);
    }
}

TEST(TextEncodingTest, ToCaptureText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        bool refused;
        // firstBadLine counts from 1, and 0 means that no unit was bad.
        size_t badUnits, firstBadLine;
    };
    const Case cases[] = {
        {"UTF-8 as it is, bad bytes kept", "a\xE5\xCA\n", "a\xE5\xCA\n", false, 0, 0},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF" "a\n", "a\n", false, 0, 0},
        {"UTF-16LE of e acute and a pair", std::string("\xFF\xFE\xE9\x00\x3D\xD8\x00\xDE", 8), "\xC3\xA9\xF0\x9F\x98\x80", false, 0, 0},
        {"UTF-16BE", std::string("\xFE\xFF\0a\0\n", 6), "a\n", false, 0, 0},
        {"a lone low surrogate on line 2", std::string("\xFF\xFE" "a\0\r\0\n\0\x00\xDC" "b\0", 12), "a\r\n\xEF\xBF\xBD" "b", false, 1, 2},
        {"an odd last byte after CR lines", std::string("\xFE\xFF\0\r\0\rx", 7), "\r\r\xEF\xBF\xBD", false, 1, 3},
        {"UTF-32 refused, left as it is", std::string("\0\0\xFE\xFF\0\0\0a", 8), std::string("\0\0\xFE\xFF\0\0\0a", 8), true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ToCaptureText rewrites its argument in place, so it gets a copy of the const row.
        std::string bytes = c.bytes;
        const auto met = macos::described::ToCaptureText(bytes);
        EXPECT_EQ(bytes, c.text);
        EXPECT_EQ(met.refused.has_value(), c.refused);
        EXPECT_EQ(met.badUnits, c.badUnits);
        EXPECT_EQ(met.firstBadLine, c.firstBadLine);
    }
}

}  // namespace
