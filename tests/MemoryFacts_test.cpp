// The readers of the kernel's memory reports, on captured text.
#include "macos/sources/live/MemoryFacts.h"

#include <gtest/gtest.h>

namespace {
using namespace macos::live;

// Captured from /proc/meminfo on a Debian 12 x86_64 machine with 24 GiB.
const char* kMeminfo =
    "MemTotal:       24680644 kB\n"
    "MemFree:        24387056 kB\n"
    "MemAvailable:   24300000 kB\n"
    "SwapTotal:             0 kB\n"
    "HugePages_Total:       0\n";

// MeminfoBytes matches the whole field name, then multiplies the number by 1024 when kB follows,
// so 7 kB gives 7168. A reported 0 is an answer; nullopt stands for an absent field, a malformed
// or empty value, or a product that no longer fits 64 bits.
TEST(MemoryFactsTest, MeminfoLines) {
    struct Case {
        const char* name;
        const char* text;
        const char* field;
        std::optional<uint64_t> expected;
    };
    const Case cases[] = {
        {"kB scaled", kMeminfo, "MemTotal", 24680644ull * 1024},
        {"second line", kMeminfo, "MemFree", 24387056ull * 1024},
        {"zero", kMeminfo, "SwapTotal", 0},
        {"no unit", kMeminfo, "HugePages_Total", 0},
        {"prefix of another name is not a match", kMeminfo, "Mem", std::nullopt},
        {"absent", kMeminfo, "Cached", std::nullopt},
        {"malformed number", "MemTotal: 12x kB\n", "MemTotal", std::nullopt},
        {"empty value", "MemTotal:\n", "MemTotal", std::nullopt},
        {"overflow when scaled", "MemTotal: 18446744073709551615 kB\n", "MemTotal", std::nullopt},
        {"no final newline", "MemFree: 7 kB", "MemFree", 7168},
        {"empty text", "", "MemTotal", std::nullopt},
    };
    for (const auto& c : cases) {
        // Every row shares the one EXPECT below, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeminfoBytes(c.text, c.field), c.expected);
    }
}

// The size is hexadecimal without a prefix: 8000000 means 0x8000000 bytes, or 128 MiB. Unlike a
// meminfo figure, a size of 0 counts as no answer. A block still going offline already counts as
// not online.
TEST(MemoryFactsTest, MemoryBlocks) {
    EXPECT_EQ(MemoryBlockSize("8000000\n"), std::optional<uint64_t>(0x8000000));
    EXPECT_EQ(MemoryBlockSize("0\n"), std::nullopt);
    EXPECT_EQ(MemoryBlockSize("zz\n"), std::nullopt);
    EXPECT_EQ(MemoryBlockSize(""), std::nullopt);
    EXPECT_TRUE(MemoryBlockOnline("online\n"));
    EXPECT_FALSE(MemoryBlockOnline("offline\n"));
    EXPECT_FALSE(MemoryBlockOnline("going-offline\n"));
}

}  // namespace
