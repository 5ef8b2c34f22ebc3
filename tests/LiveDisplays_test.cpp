// The readers behind the live machine's displays, on names and texts as the kernel gives them.
#include "macos/sources/live/LiveDisplays.h"

#include <gtest/gtest.h>

namespace {
using namespace macos::live;

TEST(LiveDisplaysTest, CardNames) {
    EXPECT_TRUE(IsCardName("card0"));
    EXPECT_TRUE(IsCardName("card12"));
    EXPECT_FALSE(IsCardName("card0-HDMI-A-1"));
    EXPECT_FALSE(IsCardName("card"));
    EXPECT_FALSE(IsCardName("renderD128"));
}

TEST(LiveDisplaysTest, VideoMemoryBytes) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<uint64_t> expected;
    };
    const Case cases[] = {
        // Captured from an amdgpu card with 8 GiB.
        {"amdgpu total", "8573157376\n", 8573157376ull},
        {"zero is no size", "0\n", std::nullopt},
        {"not a number", "n/a\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"too large", "99999999999999999999999\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoMemoryBytes(c.text), c.expected);
    }
}

}  // namespace
