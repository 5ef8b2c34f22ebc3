// Mac Roman text, as ioreg prints strings, into UTF-8 and back, from the one table.
#include "codecs/MacRoman.h"

#include <gtest/gtest.h>

#include "host/Encodings.h"

namespace {
using codecs::MacRomanToUTF8;

TEST(MacRoman, Characters) {
    struct Row {
        const char* name;
        std::string macRoman, utf8;
    };
    const std::vector<Row> rows = {
        {"ASCII as it is", "Matthew Hepworth", "Matthew Hepworth"},
        {"control bytes and NUL as they are", std::string("a\0\n\x7F", 4),
         std::string("a\0\n\x7F", 4)},
        {"first of the high half", "\x80", "\xC3\x84"},                // Ä
        {"two-byte UTF-8", "\xE5\xCA", "\xC3\x82\xC2\xA0"},            // Â, no-break space
        {"three-byte UTF-8", "\xD0\xAA", "\xE2\x80\x93\xE2\x84\xA2"},  // en dash, trade mark
        {"the euro sign", "\xDB", "\xE2\x82\xAC"},
        {"the Apple logo", "\xF0", "\xEF\xA3\xBF"},
        {"last of the high half", "\xFF", "\xCB\x87"},  // caron
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MacRomanToUTF8(row.macRoman), row.utf8);
    }
}

// Single bytes and characters both ways, at the places of the table that differ from Latin-1 or
// from older Mac Roman.
TEST(MacRoman, TableBothWays) {
    struct Row {
        const char* name;
        unsigned char byte;
        char32_t code;
    };
    const Row rows[] = {
        {"NUL", 0x00, 0x0000},
        {"DEL, the last ASCII", 0x7F, 0x007F},
        {"A diaeresis, the first of the high half", 0x80, 0x00C4},
        {"e acute", 0x8E, 0x00E9},
        {"dagger", 0xA0, 0x2020},
        {"not equal", 0xAD, 0x2260},
        {"Omega", 0xBD, 0x03A9},
        {"increment, not the Greek Delta", 0xC6, 0x2206},
        {"no-break space", 0xCA, 0x00A0},
        {"the euro sign where the currency sign was", 0xDB, 0x20AC},
        {"fi ligature", 0xDE, 0xFB01},
        {"the Apple logo", 0xF0, 0xF8FF},
        {"dotless i", 0xF5, 0x0131},
        {"caron, the last byte", 0xFF, 0x02C7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codecs::MacRomanCharacter(row.byte), row.code);
        EXPECT_EQ(codecs::MacRomanByte(row.code), std::optional<unsigned char>(row.byte));
    }
}

TEST(MacRoman, CharactersWithoutAByte) {
    struct Row {
        const char* name;
        char32_t code;
    };
    const Row rows[] = {
        {"the currency sign, which the euro replaced", 0x00A4},
        {"the Greek Delta, which Mac Roman has as the increment", 0x0394},
        {"a CJK character", 0x4E2D},
        {"U+FFFD", 0xFFFD},
        {"past the basic plane", 0x1F600},
        {"no code point", 0x110000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codecs::MacRomanByte(row.code), std::nullopt);
    }
}

// Every byte agrees with the host runtime's conversion of it.
TEST(MacRoman, EveryByteAsTheHostReadsIt) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        std::string one(1, char(byte));
        EXPECT_EQ(MacRomanToUTF8(one), host::Convert(one, host::kMacRoman, host::kUTF8));
    }
}

// The way back: every byte's character turns into that byte again, and what Mac Roman has no
// byte for, or what is not UTF-8, has no Mac Roman at all.
TEST(MacRoman, UnicodeBackToMacRoman) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        std::string one(1, char(byte));
        EXPECT_EQ(codecs::UTF8ToMacRoman(MacRomanToUTF8(one)), one);
    }
    EXPECT_EQ(codecs::UTF8ToMacRoman("\xE2\x82\xAC"
                                     "2 caf\xC3\xA9"),
              std::optional<std::string>("\xDB"
                                         "2 caf\x8E"));
    EXPECT_EQ(codecs::UTF8ToMacRoman("\xE4\xB8\xAD"), std::nullopt);  // a CJK character
    EXPECT_EQ(codecs::UTF8ToMacRoman("\xC3"), std::nullopt);          // cut UTF-8
    EXPECT_EQ(codecs::UTF8ToMacRoman("\xED\xA0\x80"), std::nullopt);  // a surrogate
}

}  // namespace
