// The readers of the kernel's processor reports, on captured text.
#include "macos/live/ProcessorFacts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {
using namespace macos::live;
using CPUs = std::vector<unsigned>;

TEST(ProcessorFactsTest, CPULists) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<CPUs> expected;
    };
    const Case cases[] = {
        {"a range, as on this 15-processor machine", "0-14\n",
         CPUs{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"one processor", "0\n", CPUs{0}},
        {"ranges and singles, one offline", "0-2,4,6-7\n", CPUs{0, 1, 2, 4, 6, 7}},
        {"overlaps counted once, in order", "4,0-5,2\n", CPUs{0, 1, 2, 3, 4, 5}},
        {"ranges overlapping and nested", "6-9,0-2,1-7,8\n", CPUs{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"the highest number allowed", "65535\n", CPUs{65535}},
        {"none online", "\n", CPUs{}},
        {"a reversed range", "3-1\n", std::nullopt},
        {"a trailing comma", "0-3,\n", std::nullopt},
        {"an empty item", "0,,2\n", std::nullopt},
        {"an open range", "0-\n", std::nullopt},
        {"not a number", "zero\n", std::nullopt},
        {"a sign", "+1\n", std::nullopt},
        {"a corrupt, huge range", "0-4294967295\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseCPUList(c.text), c.expected);
    }
}

TEST(ProcessorFactsTest, CPUListRepeatingTheLargestRangeIsReadAtOnce) {
    // 8192 times every processor number the kernel allows: a hostile file of 64 KiB. Read one
    // processor at a time it takes some 10 s even in an optimised build; read by ranges, well
    // under a millisecond, so the bound holds on the emulated and sanitizer builds too.
    std::string text = "0-65535";
    for (int i = 1; i < 8192; ++i) text += ",0-65535";
    auto started = std::chrono::steady_clock::now();
    auto cpus = ParseCPUList(text);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_TRUE(cpus);
    EXPECT_EQ(cpus->size(), 65536u);
    EXPECT_EQ(cpus->back(), 65535u);
    EXPECT_LT(took.count(), 2000) << "milliseconds";
}

TEST(ProcessorFactsTest, CoresFromTopology) {
    EXPECT_EQ(ParseCoreIdentity("0\n", "14\n"), std::optional<CoreIdentity>(CoreIdentity{0, 14}));
    EXPECT_EQ(ParseCoreIdentity("-1\n", "0\n"), std::optional<CoreIdentity>(CoreIdentity{-1, 0}))
        << "a package the kernel does not know";
    EXPECT_EQ(ParseCoreIdentity("\n", "0\n"), std::nullopt);
    EXPECT_EQ(ParseCoreIdentity("0\n", "x\n"), std::nullopt);

    struct Case {
        const char* name;
        std::vector<CoreIdentity> cores;
        uint32_t expected;
    };
    const Case cases[] = {
        {"one core per processor", {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 4},
        {"two threads per core", {{0, 0}, {0, 1}, {0, 0}, {0, 1}}, 2},
        {"two packages number their cores alike", {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}, {1, 1}},
         4},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DistinctCores(c.cores), c.expected);
    }
}

TEST(ProcessorFactsTest, Clocks) {
    EXPECT_EQ(ParseKilohertz("2450000\n"), std::optional<uint64_t>(2450000));
    EXPECT_EQ(ParseKilohertz("0\n"), std::nullopt);
    EXPECT_EQ(ParseKilohertz("<unknown>\n"), std::nullopt);
    EXPECT_EQ(ParseKilohertz(""), std::nullopt);

    using U = std::optional<uint64_t>;
    struct Case {
        const char* name;
        U maximum, minimum, current;
        ClockFacts expected;
    };
    const Case cases[] = {
        {"a 1.5 GHz PowerPC with its low step", 1499999, 750000, 1000000,
         {1500, 1499999000u, 1000, 1500, 750}},
        {"3.5 GHz still fits hertz", 3500000, 800000, U(),
         {3500, 3500000000u, std::nullopt, 3500, 800}},
        {"4.29 GHz does not fit hertz", 4294968, 400000, 4294968,
         {4295, std::nullopt, 4295, 4295, 400}},
        {"the largest hertz", 4294967, U(), U(),
         {4295, 4294967000u, std::nullopt, 4295, std::nullopt}},
        {"megahertz beyond the processor services' range", 40000000, U(), 32767499,
         {40000, std::nullopt, 32767, std::nullopt, std::nullopt}},
        {"below half a megahertz: hertz only", 400, 400, 400,
         {std::nullopt, 400000u, std::nullopt, std::nullopt, std::nullopt}},
        {"no cpufreq", U(), U(), U(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ClocksFromKilohertz(c.maximum, c.minimum, c.current) == c.expected);
    }
}

// Captured from /proc/cpuinfo on this Debian 12 x86_64 machine (first lines): "cpu family",
// "cpu MHz" and "cpu cores" are not the "cpu" line.
const char* kX86 =
    "processor\t: 0\n"
    "vendor_id\t: AuthenticAMD\n"
    "cpu family\t: 25\n"
    "model\t\t: 1\n"
    "model name\t: AMD EPYC\n"
    "cpu MHz\t\t: 2445.414\n"
    "cpu cores\t: 15\n";

// In the layout the kernel prints for a PowerMac (show_cpuinfo: "cpu", "clock", "revision"); the
// models and figures are typical of the machines, not a capture of one.
std::string PowerMac(const std::string& cpu) {
    return "processor\t: 0\n"
           "cpu\t\t: " + cpu + "\n"
           "clock\t\t: 1499.999994MHz\n"
           "revision\t: 1.2 (pvr 8003 0102)\n"
           "bogomips\t: 73.72\n"
           "\n"
           "timebase\t: 18432000\n"
           "platform\t: PowerMac\n"
           "model\t\t: PowerBook5,8\n";
}

TEST(ProcessorFactsTest, PowerPCTypeCodes) {
    struct Case {
        const char* name;
        std::string cpuinfo;
        std::optional<macos::UInt32> expected;
    };
    const Case cases[] = {
        {"7447A", PowerMac("7447A, altivec supported"), 0x113},
        {"970MP", PowerMac("PPC970MP, altivec supported"), 0x144},
        {"970FX", PowerMac("PPC970FX, altivec supported"), 0x13C},
        {"970", PowerMac("PPC970, altivec supported"), 0x139},
        {"750, without AltiVec", PowerMac("740/750"), 0x108},
        {"750FX", PowerMac("750FX"), 0x120},
        {"7400 in its first revision", PowerMac("7400 (1.1), altivec supported"), 0x10C},
        {"7455", PowerMac("7455, altivec supported"), 0x111},
        {"601", PowerMac("601"), 0x101},
        {"a model the table has no code for", PowerMac("7448, altivec supported"), std::nullopt},
        {"a later PowerPC", PowerMac("POWER9 (architected), altivec supported"), std::nullopt},
        {"x86 has no cpu line", kX86, std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PowerPCTypeCode(c.cpuinfo), c.expected);
    }
}

}  // namespace
