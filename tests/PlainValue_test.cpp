// --value's text of each kind of value, and the hexadecimal pairs it writes bytes in.
#include "cli/PlainValue.h"

#include <gtest/gtest.h>

#include "host/Encodings.h"
#include "codecs/HexBytes.h"

namespace {

// PlainValueText chooses the form by the kind the value holds. Strings are converted from their
// encoding to UTF-8, so the Mac Roman byte 8E becomes C3 A9; control characters and invalid bytes
// are escaped, and bytes with no encoding become hexadecimal. A null string and an empty one give
// the same text, so the output cannot tell them apart.
TEST(PlainValueTest, EachKindOfValue) {
    struct Case {
        const char* name;
        host::Value value;
        std::string expected;
    };
    const Case cases[] = {
        {"null string", host::NullString{}, ""},
        {"true", true, "true"},
        {"false", false, "false"},
        {"integer", int32_t(-7), "-7"},
        {"Int64", int64_t(1) << 40, "1099511627776"},
        {"whole double", 2147483648.0, "2147483648"},
        {"double with a fraction", 0.5, "0.5"},
        {"ASCII", host::StringValue{"Mac OS X", host::kASCII}, "Mac OS X"},
        {"Mac Roman as UTF-8", host::StringValue{"caf\x8E", host::kMacRoman}, "caf\xC3\xA9"},
        {"quotes stay as they are", host::StringValue{"a \"b\"", host::kUTF8}, "a \"b\""},
        {"control characters escaped", host::StringValue{"a\nb\x1B", host::kUTF8}, "a\\nb\\x1B"},
        {"invalid UTF-8 escaped", host::StringValue{"\xE9\xFF", host::kUTF8}, "\\xE9\\xFF"},
        {"raw bytes as hex", host::StringValue{std::string("\x00\x23\xDF", 3), host::kNoEncoding}, "0023df"},
        {"empty string", host::StringValue{"", host::kUTF8}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::PlainValueText(c.value), c.expected);
    }
}

// Bytes written as hexadecimal pairs read back as the same bytes.
TEST(PlainValueTest, HexOfBytes) {
    using codecs::BytesOfHex;
    using codecs::HexOfBytes;
    EXPECT_EQ(HexOfBytes(""), "");
    // The explicit length keeps the leading NUL, at which a plain C string would end. Each byte
    // takes two lowercase digits, so 0x0f is written 0f.
    EXPECT_EQ(HexOfBytes(std::string("\x00\x0f\xf0\xff", 4)), "000ff0ff");
    std::string every;
    // The counter is an int because a type of one byte could never reach 256 and the loop would
    // not end.
    for (int byte = 0; byte < 256; ++byte) every += char(byte);
    EXPECT_EQ(BytesOfHex(HexOfBytes(every)), every);
}

}  // namespace
