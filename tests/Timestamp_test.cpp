// The time of a watch's round, RFC 3339 in UTC.
#include "cli/Timestamp.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Fractions are cut, not rounded: 999999999 ns is 999 ms, where rounding would carry into the next
// second. 5000000 ns is 5 ms, padded to 005.
TEST(TimestampTest, Rfc3339InUtc) {
    struct Case {
        const char* name;
        int64_t seconds;
        long nanoseconds;
        const char* expected;
    };
    const Case cases[] = {
        {"the epoch", 0, 0, "1970-01-01T00:00:00.000Z"},
        {"milliseconds truncated", 1, 999999999, "1970-01-01T00:00:01.999Z"},
        {"a leap day", 951782400, 5000000, "2000-02-29T00:00:00.005Z"},
        {"the last second of 2038's 32-bit clock", 2147483647, 0, "2038-01-19T03:14:07.000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::Rfc3339(c.seconds, c.nanoseconds), c.expected);
    }
    // The current time has no fixed answer, so only its shape is checked, for years 2000 to 2099.
    EXPECT_TRUE(std::regex_match(cli::Rfc3339Now(),
                                 std::regex("20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z")));
}

}  // namespace
