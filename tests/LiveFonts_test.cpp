// The font name as the live machine model writes it, from fontconfig's output.
#include "macos/sources/live/LiveFonts.h"

#include <gtest/gtest.h>

namespace {

// Passes each family name through MacRomanFontName and compares the whole result, so a byte
// wrongly kept, replaced or dropped fails its named case.
TEST(LiveFontsTest, MacRomanFontName) {
    struct Case {
        const char* name;
        std::string family;
        std::string expected;
    };
    // The six escaped bytes are two three-byte UTF-8 characters, so two marks are expected, not
    // six; the 300-byte name loses its last 45.
    const Case cases[] = {
        {"ASCII kept", "DejaVu Sans", "DejaVu Sans"},
        {"a character beyond ASCII is one mark", "Noto Sans \xE6\x97\xA5\xE6\x9C\xAC", "Noto Sans ??"},
        {"line ends dropped", "Liberation Sans\n", "Liberation Sans"},
        {"cut at 255 bytes", std::string(300, 'a'), std::string(255, 'a')},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(macos::live::MacRomanFontName(c.family), c.expected);
    }
}

}  // namespace
