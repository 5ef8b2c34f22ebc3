// The command-line host's JSON: a host string's four fields, text repaired but its bytes kept in
// hex, and a document that can always be written.
#include "cli/JsonOutput.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/Encodings.h"

namespace {

using nlohmann::json;

TEST(JsonOutputTest, StringsCarryTheirBytesBesideTheirText) {
    struct Case {
        const char* name;
        // A std::string can hold NUL bytes, but the rows containing one must pass their length,
        // since construction from a plain literal would stop at the first NUL.
        std::string bytes;
        uint32_t encoding;
        json expected;
    };
    // The hex is of the host's bytes, not of the converted text: Mac Roman 8E becomes C3 A9 in the
    // text, yet the hex still ends in 8e. Exact is false both where bytes were replaced and where
    // the text is null.
    const Case cases[] = {
        {"ASCII", "Mac OS X", host::kASCII,
         {{"text", "Mac OS X"}, {"exact", true}, {"encoding", 0x0600}, {"hex", "4d6163204f532058"}}},
        {"a host name that is no UTF-8", "\xE9\xFF", host::kUTF8,
         {{"text", "\xEF\xBF\xBD\xEF\xBF\xBD"}, {"exact", false}, {"encoding", 0x08000100}, {"hex", "e9ff"}}},
        {"Mac Roman", "caf\x8E", host::kMacRoman,
         {{"text", "caf\xC3\xA9"}, {"exact", true}, {"encoding", 0}, {"hex", "6361668e"}}},
        {"control characters kept as text", std::string("\0\x1B", 2), host::kUTF8,
         {{"text", std::string("\0\x1B", 2)}, {"exact", true}, {"encoding", 0x08000100}, {"hex", "001b"}}},
        {"raw bytes", std::string("\x00\x1F\xA0", 3), host::kNoEncoding,
         {{"text", nullptr}, {"exact", false}, {"encoding", 0xFFFF}, {"hex", "001fa0"}}},
        {"an unknown encoding", "abc", 0x1234,
         {{"text", nullptr}, {"exact", false}, {"encoding", 0x1234}, {"hex", "616263"}}},
        {"empty", "", host::kUTF8, {{"text", ""}, {"exact", true}, {"encoding", 0x08000100}, {"hex", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json value = cli::ValueJson(host::StringValue{c.bytes, c.encoding});
        EXPECT_EQ(value, c.expected);
        // Reading back shows that escaping loses nothing, as with the NUL and 1B row.
        EXPECT_EQ(json::parse(cli::JsonText(value)), c.expected) << "written and read back";
    }
}

TEST(JsonOutputTest, OtherValuesAndTextsNeverStopTheOutput) {
    EXPECT_EQ(cli::ValueJson(host::NullString{}), json(nullptr));
    EXPECT_EQ(cli::ValueJson(true), json(true));
    EXPECT_EQ(cli::ValueJson(int32_t(-7)), json(-7));
    // 2^40 needs more than 32 bits, so a narrowing conversion would show here as 0.
    EXPECT_EQ(cli::ValueJson(int64_t(1) << 40), json(int64_t(1) << 40));
    EXPECT_EQ(cli::ValueJson(-1.0), json(-1.0));
    // Compared as written text because NaN never equals itself, and JSON has no number for it.
    EXPECT_EQ(cli::JsonText(cli::ValueJson(std::nan(""))), "null");
    EXPECT_EQ(cli::TextJson("plugin\xE9\xFF.so"), json("plugin\xEF\xBF\xBD\xEF\xBF\xBD.so"));
    // A text put in without repair is still written, repaired on the way out.
    json document = {{"call", "f(\"\xE9\")"}};
    std::string written;
    // The library's default dump throws on invalid UTF-8, so JsonText has to handle such text
    // itself.
    EXPECT_NO_THROW(written = cli::JsonText(document));
    // E9 opens a three-byte UTF-8 sequence, but the quote after it is no continuation byte, so
    // only E9 is replaced and the quote and parenthesis survive.
    EXPECT_EQ(json::parse(written)["call"], "f(\"\xEF\xBF\xBD\")");
}

}  // namespace
