// Mac Roman text, as ioreg prints strings, into UTF-8.
#include "codecs/MacRoman.h"

#include <gtest/gtest.h>

#include "host/Encodings.h"

namespace {
using macos::described::MacRomanToUTF8;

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

// Every byte agrees with the host runtime's own, separately written table.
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
        EXPECT_EQ(macos::described::UTF8ToMacRoman(MacRomanToUTF8(one)), one);
    }
    EXPECT_EQ(macos::described::UTF8ToMacRoman("\xE2\x82\xAC"
                                               "2 caf\xC3\xA9"),
              std::optional<std::string>("\xDB"
                                         "2 caf\x8E"));
    EXPECT_EQ(macos::described::UTF8ToMacRoman("\xE4\xB8\xAD"), std::nullopt);  // a CJK character
    EXPECT_EQ(macos::described::UTF8ToMacRoman("\xC3"), std::nullopt);          // cut UTF-8
    EXPECT_TRUE(macos::described::IsUTF8("caf\xC3\xA9"));
    EXPECT_FALSE(macos::described::IsUTF8("\xED\xA0\x80"));  // a surrogate
    EXPECT_EQ(macos::described::UTF8Prefix("ab\xC3\xA9\xFF"
                                           "cd"),
              4u);
}

}  // namespace
