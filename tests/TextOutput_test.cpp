// Text of host strings for people: repaired UTF-8 and whether it is exact, the escapes that keep
// a line safe for a terminal, and values as the listing shows them.
#include "host/TextOutput.h"

#include <gtest/gtest.h>

#include "host/Encodings.h"
#include "host/Registry.h"

namespace {

// TextOf answers two things per row: the text, and whether it is exactly what the bytes said. A
// repair puts one U+FFFD for each broken piece, not for each byte: E9 FF gives two, since FF
// cannot continue E9, while the cut-off E2 82 gives one.
TEST(TextOutputTest, TextOfBytesInTheirEncoding) {
    struct Case {
        const char* name;
        // Rows holding a NUL give their length, because a string built from the bare literal would
        // end at the NUL.
        std::string bytes;
        uint32_t encoding;
        // No value means the bytes cannot be read as text at all, which differs from the empty
        // string, whose text is empty and exact.
        std::optional<std::string> text;
        bool exact;
    };
    const Case cases[] = {
        {"valid UTF-8", "h\xC3\xA9", host::kUTF8, "h\xC3\xA9", true},
        {"a host name of two bad bytes", "\xE9\xFF", host::kUTF8, "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"a truncated sequence", "a\xE2\x82", host::kUTF8, "a\xEF\xBF\xBD", false},
        {"an overlong form", "\xC0\xAF", host::kUTF8, "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"a U+FFFD that was there is no repair", "\xEF\xBF\xBD", host::kUTF8, "\xEF\xBF\xBD", true},
        {"control characters are text", std::string("\0\x1B", 2), host::kUTF8, std::string("\0\x1B", 2), true},
        {"Mac Roman", "caf\x8E", host::kMacRoman, "caf\xC3\xA9", true},
        {"ASCII with a byte above 0x7F", "a\x80", host::kASCII, "a\xEF\xBF\xBD", false},
        {"raw bytes have no text", "\x01\x02", host::kNoEncoding, std::nullopt, false},
        {"an unknown encoding has no text", "abc", 0x1234, std::nullopt, false},
        {"the empty string", "", host::kUTF8, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::RepairedText text = host::TextOf(c.bytes, c.encoding);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.exact, c.exact);
    }
    // UTF-16 in this machine's order, with an odd byte left over.
    char16_t unit = u'a';
    // The unit's bytes are copied as they lie in memory, so the test holds for either byte order.
    // The length is given because one of the two bytes is zero.
    std::string utf16(reinterpret_cast<const char*>(&unit), 2);
    // Three bytes make one whole unit and a lone 0x62, which becomes a U+FFFD rather than a "b" or
    // nothing.
    host::RepairedText text = host::TextOf(utf16 + "b", host::kUTF16);
    EXPECT_EQ(text.text, std::optional<std::string>("a\xEF\xBF\xBD"));
    EXPECT_FALSE(text.exact);
    // Without the odd byte the same text is exact, so the leftover alone caused the repair above.
    EXPECT_TRUE(host::TextOf(utf16, host::kUTF16).exact);
}

TEST(TextOutputTest, PrintableEscapesWhatActsOnATerminal) {
    struct Case {
        const char* name;
        std::string bytes;
        // Only the double quote depends on this; a backslash is doubled even outside quotes.
        bool quoted;
        std::string expected;
    };
    // Some literals are split, as in "\xAE" "b", because a hex escape takes in every hex digit
    // that follows it.
    const Case cases[] = {
        {"plain text", "Mac OS X", false, "Mac OS X"},
        {"UTF-8 letters pass", "Jos\xC3\xA9 \xE2\x82\xAC", false, "Jos\xC3\xA9 \xE2\x82\xAC"},
        {"a set-title sequence", "\x1B]0;pwned\x07", false, "\\x1B]0;pwned\\x07"},
        {"line ends and tabs", "a\nb\rc\td", false, "a\\nb\\rc\\td"},
        {"NUL and DEL", std::string("\0\x7F", 2), false, "\\x00\\x7F"},
        {"a C1 control sequence introducer", "\xC2\x9B" "31m", false, "\\u009B31m"},
        {"a right-to-left override", "a\xE2\x80\xAE" "b", false, "a\\u202Eb"},
        {"a line separator", "a\xE2\x80\xA8" "b", false, "a\\u2028b"},
        {"each byte of an invalid sequence", "\xE9\xFF", false, "\\xE9\\xFF"},
        {"a truncated sequence at the end", "a\xE2\x82", false, "a\\xE2\\x82"},
        {"an encoded surrogate", "\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
        {"a backslash, so escapes read back", "a\\x1B", false, "a\\\\x1B"},
        {"quotes stay unquoted", "say \"hi\"", false, "say \"hi\""},
        {"quotes escaped inside quotes", "say \"hi\"", true, "say \\\"hi\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::Printable(c.bytes, c.quoted), c.expected);
    }
}

// The form follows from the value: quoted text with its encoding, a byte dump, or a bare null.
// Invalid UTF-8 stays quoted with escapes, but ASCII with a high byte falls back to the dump, so
// "a" and 80 show as 61 80.
TEST(TextOutputTest, ValuesAsTheListingShowsThem) {
    struct Case {
        const char* name;
        host::Value value;
        std::string expected;
    };
    const Case cases[] = {
        {"text", host::StringValue{"Mac OS X", host::kASCII}, "\"Mac OS X\" (ASCII)"},
        {"a full name holding an escape", host::StringValue{"Jo\x1B]0;x\x07", host::kMacRoman},
         "\"Jo\\x1B]0;x\\x07\" (MacRoman)"},
        {"UTF-8 that is not valid keeps its bytes as escapes", host::StringValue{"h\xE9\xFF", host::kUTF8},
         "\"h\\xE9\\xFF\" (UTF-8)"},
        {"ASCII that is not ASCII is shown as bytes", host::StringValue{"a\x80", host::kASCII},
         "<2 bytes: 61 80> (ASCII)"},
        {"raw bytes", host::StringValue{std::string("\x00\x1F", 2), host::kNoEncoding}, "<2 bytes: 00 1F> (raw)"},
        {"a quote inside", host::StringValue{"a\"b", host::kUTF8}, "\"a\\\"b\" (UTF-8)"},
        {"null", host::NullString{}, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::ValueText(c.value), c.expected);
    }
}

}  // namespace
