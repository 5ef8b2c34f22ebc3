// The readers of the kernel's processor reports, on captured text.
#include "macos/sources/live/ProcessorFacts.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using namespace macos::live;
using CPUs = std::vector<unsigned>;

// ParseCPUList expands the kernel's list into single processor numbers, sorted and without
// repeats, whatever the order of the items: 4,0-5,2 gives 0 to 5. One bad item refuses the whole
// list, so a caller never gets part of it.
TEST(ProcessorFactsTest, CPULists) {
    struct Case {
        const char* name;
        const char* text;
        // An empty vector and nullopt differ: a blank line is a valid list that names no
        // processor, while nullopt means that the text could not be read as a list.
        std::optional<CPUs> expected;
    };
    // Numbers stop at 65535. That limit is what refuses 0-4294967295, which would otherwise expand
    // to more than four billion entries.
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

// ParseCPURanges reads the same syntax but leaves the ranges unexpanded, sorted and joined. A
// single number becomes a range with equal ends, 4 giving {4, 4}, and ranges that merely touch are
// joined too: 0-1,2-3 gives {0, 3}.
TEST(ProcessorFactsTest, CPUListsAsRanges) {
    using Ranges = std::vector<CPURange>;
    struct Case {
        const char* name;
        const char* text;
        std::optional<Ranges> expected;
    };
    const Case cases[] = {
        {"ranges and singles, one offline", "0-2,4,6-7\n", Ranges{{0, 2}, {4, 4}, {6, 7}}},
        {"overlaps and singles inside merged", "4,0-5,2\n", Ranges{{0, 5}}},
        {"ranges that touch are one", "0-1,2-3,5\n", Ranges{{0, 3}, {5, 5}}},
        {"none online", "\n", Ranges{}},
        {"a reversed range", "3-1\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseCPURanges(c.text), c.expected);
    }
}

TEST(ProcessorFactsTest, CPUListRepeatingTheLargestRangeIsReadAtOnce) {
    // 8192 times every processor number the kernel allows: a hostile file of 64 KiB. Its ranges
    // are joined before any processor is listed, so the work grows with the text, not with how
    // often it repeats a range (read one processor a range, it took some 10 s and 2 GB); the
    // joined ranges say so without a clock.
    std::string text = "0-65535";
    // The count starts at 1 because the text already holds one range. The result is 7 + 8191 * 8 =
    // 65535 characters.
    for (int i = 1; i < 8192; ++i) text += ",0-65535";
    auto ranges = ParseCPURanges(text);
    // An assertion rather than an expectation, since the next line dereferences the optional.
    ASSERT_TRUE(ranges);
    EXPECT_EQ(*ranges, (std::vector<CPURange>{{0, 65535}}));
    auto cpus = ParseCPUList(text);
    ASSERT_TRUE(cpus);
    // The size and the last number together show that 0 to 65535 were each listed once, not 8192
    // times.
    EXPECT_EQ(cpus->size(), 65536u);
    EXPECT_EQ(cpus->back(), 65535u);
}

// Builds the input of CoresByThreads for one processor. A null list leaves the field unset, as
// when the list could not be read, which is a different case from a list that is present but
// empty; the rows below use both.
CoreTopologyText Threads(unsigned cpu, const char* list) {
    CoreTopologyText processor;
    processor.cpu = cpu;
    if (list) processor.threads = list;
    return processor;
}

// CoresByThreads treats processors as one core when their sibling lists overlap, directly or
// through others, and counts the groups. The lists 0-1, 1-2, 2-3 and 3 form a chain and so make
// one core. A missing, empty or malformed list, or one that leaves out its own processor, makes
// the whole count nullopt.
TEST(ProcessorFactsTest, CoresFromThreadLists) {
    struct Case {
        const char* name;
        // Only the processors given here can make a core. With 0, 2 and 3 given and the lists 0-1,
        // 2-3 and 2-3, the unlisted processor 1 adds nothing and the answer stays 2.
        std::vector<CoreTopologyText> processors;
        // No processors at all gives 0, not nullopt: nothing was unreadable, there was just
        // nothing to count.
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"two threads per core, siblings numbered apart",
         {Threads(0, "0,2\n"), Threads(1, "1,3\n"), Threads(2, "0,2\n"), Threads(3, "1,3\n")},
         2},
        {"four threads per core",
         {Threads(0, "0-3\n"), Threads(1, "0-3\n"), Threads(2, "0-3\n"), Threads(3, "0-3\n"),
          Threads(4, "4-7\n"), Threads(5, "4-7\n"), Threads(6, "4-7\n"), Threads(7, "4-7\n")},
         2},
        {"hybrid: two-thread cores and one-thread cores",
         {Threads(0, "0-1\n"), Threads(1, "0-1\n"), Threads(2, "2-3\n"), Threads(3, "2-3\n"),
          Threads(4, "4\n"), Threads(5, "5\n")},
         4},
        {"one thread per core", {Threads(0, "0\n"), Threads(1, "1\n"), Threads(2, "2\n")}, 3},
        {"an offline sibling listed is not a core of its own",
         {Threads(0, "0-1\n"), Threads(2, "2-3\n"), Threads(3, "2-3\n")},
         2},
        {"an offline sibling left out of the list",
         {Threads(0, "0\n"), Threads(2, "2-3\n"), Threads(3, "2-3\n")},
         2},
        {"siblings that list each other differently are still one core",
         {Threads(0, "0-1\n"), Threads(1, "1\n")},
         1},
        {"a processor without its list", {Threads(0, "0-1\n"), Threads(1, nullptr)}, std::nullopt},
        {"a list without its own processor", {Threads(0, "1\n"), Threads(1, "1\n")}, std::nullopt},
        {"a malformed list", {Threads(0, "0-\n")}, std::nullopt},
        {"an empty list", {Threads(0, "\n")}, std::nullopt},
        {"no processors", {}, 0},
        {"processors out of order",
         {Threads(3, "2-3\n"), Threads(0, "0-1\n"), Threads(2, "2-3\n"), Threads(1, "0-1\n")},
         2},
        {"lists that overlap in a chain join it all",
         {Threads(0, "0-1\n"), Threads(1, "1-2\n"), Threads(2, "2-3\n"), Threads(3, "3\n")},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoresByThreads(c.processors), c.expected);
    }
}

// The largest machines a list can name, each processor listing a long run: counted in time that
// grows with the lists' text, not with the processors times the run (the test's time-out, not a
// clock, catches that).
TEST(ProcessorFactsTest, CoresOfTheLargestMachinesAreCountedAtOnce) {
    // 65536 processors, numbered 0 to 65535, use up the range that ParseCPUList accepts.
    constexpr unsigned kProcessors = 1u << 16;
    // Takes a function from a processor's number to its list text, so that each row can describe a
    // whole machine by a rule.
    auto machine = [&](auto list) {
        std::vector<CoreTopologyText> processors;
        // The temporary string lives until the end of the full expression, so its c_str() stays
        // valid while Threads reads it.
        for (unsigned cpu = 0; cpu < kProcessors; ++cpu) processors.push_back(Threads(cpu, list(cpu).c_str()));
        return processors;
    };
    struct Case {
        const char* name;
        std::vector<CoreTopologyText> processors;
        uint32_t expected;
    };
    const Case cases[] = {
        {"every processor lists them all", machine([](unsigned) { return std::string("0-65535\n"); }), 1},
        {"two to a core", machine([](unsigned cpu) {
             // Clearing and setting the lowest bit gives both siblings the same text: processors 6
             // and 7 each list 6-7. That makes 32768 pairs, hence as many cores.
             return std::to_string(cpu & ~1u) + "-" + std::to_string(cpu | 1u) + "\n";
         }), kProcessors / 2},
        {"every processor lists all but the last, which lists itself",
         machine([](unsigned cpu) { return std::string(cpu + 1 == kProcessors ? "65535" : "0-65534"); }), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoresByThreads(c.processors), std::optional<uint32_t>(c.expected));
    }
}

// A processor's ids, in the order drawer, book, package, die, cluster, core; nullptr: no file.
CoreTopologyText Ids(std::vector<const char*> ids) {
    // The pointers below stand in the order of the ids argument, so index i fills the matching
    // field. A change to one order must be made to the other, or the rows would silently set the
    // wrong ids.
    CoreTopologyText processor;
    std::optional<std::string>* files[] = {&processor.drawer,  &processor.book,
                                           &processor.package, &processor.die,
                                           &processor.cluster, &processor.core};
    // A short list leaves the remaining fields unset, and entries past the sixth are ignored. The
    // newline is added to each id, so an empty string becomes a file holding a bare newline:
    // present but malformed, unlike nullptr.
    for (size_t i = 0; i < ids.size() && i < 6; ++i)
        if (ids[i]) *files[i] = std::string(ids[i]) + "\n";
    return processor;
}

// CoresByIds counts the distinct combinations of all six ids, because a core id alone repeats
// between packages, dies, clusters, books and drawers. In the row on books and drawers, the third
// and fourth processors share every id, so four processors make 3 cores.
TEST(ProcessorFactsTest, CoresFromIds) {
    const char* no = nullptr;
    struct Case {
        const char* name;
        std::vector<CoreTopologyText> processors;
        // Package and core ids are required; the other four may be absent, but one that is present
        // must be a number, so a cluster of x refuses the count. A package of -1 is accepted as an
        // id like the rest.
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"package and core, two threads each",
         {Ids({no, no, "0", no, no, "0"}), Ids({no, no, "0", no, no, "2"}),
          Ids({no, no, "0", no, no, "0"}), Ids({no, no, "0", no, no, "2"})},
         2},
        {"core ids repeat across packages",
         {Ids({no, no, "0", no, no, "0"}), Ids({no, no, "0", no, no, "1"}),
          Ids({no, no, "1", no, no, "0"}), Ids({no, no, "1", no, no, "1"})},
         4},
        {"core ids repeat across dies of a package",
         {Ids({no, no, "0", "0", no, "0"}), Ids({no, no, "0", "1", no, "0"})},
         2},
        {"core ids repeat across clusters",
         {Ids({no, no, "0", "0", "0", "0"}), Ids({no, no, "0", "0", "1", "0"}),
          Ids({no, no, "0", "0", "0", "0"})},
         2},
        {"core ids repeat across books and drawers",
         {Ids({"0", "0", "0", no, no, "0"}), Ids({"0", "1", "0", no, no, "0"}),
          Ids({"1", "0", "0", no, no, "0"}), Ids({"1", "0", "0", no, no, "0"})},
         3},
        {"a package the kernel does not know",
         {Ids({no, no, "-1", no, no, "0"}), Ids({no, no, "-1", no, no, "4"}),
          Ids({no, no, "-1", no, no, "0"})},
         2},
        {"no core id", {Ids({no, no, "0", no, no, no})}, std::nullopt},
        {"no package id", {Ids({no, no, no, no, no, "0"})}, std::nullopt},
        {"a malformed cluster id", {Ids({no, no, "0", no, "x", "0"})}, std::nullopt},
        {"a malformed core id", {Ids({no, no, "0", no, no, ""})}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CoresByIds(c.processors), c.expected);
    }
}

// ParseKilohertz gives nullopt for 0 as well as for text that is no number, so a caller sees one
// form of an unknown clock. ClocksFromKilohertz then derives every figure from up to three such
// readings.
TEST(ProcessorFactsTest, Clocks) {
    EXPECT_EQ(ParseKilohertz("2450000\n"), std::optional<uint64_t>(2450000));
    EXPECT_EQ(ParseKilohertz("0\n"), std::nullopt);
    EXPECT_EQ(ParseKilohertz("<unknown>\n"), std::nullopt);
    EXPECT_EQ(ParseKilohertz(""), std::nullopt);

    using U = std::optional<uint64_t>;
    using Clock = ClockSelectors;
    using M = std::optional<macos::SInt16>;
    struct Case {
        const char* name;
        // All three are in kilohertz, in the order in which ClocksFromKilohertz takes them. Each
        // may be missing without affecting the figures that come from the others.
        U maximum, minimum, current;
        // Comes from the maximum, not the current clock: 1499999 kHz gives 1499999000 Hz and,
        // rounded, 1500 MHz. Hertz must fit 32 bits, so 4294967 kHz still has them while 4294968
        // kHz keeps megahertz alone.
        Clock processor;
        // These are 16-bit signed, so 32767 is the highest answer: 32767499 kHz rounds down to it,
        // while 40000000 kHz gives none here though the processor figure above still says 40000. A
        // reading that rounds to 0, such as 400 kHz, gives none either.
        M currentMHz, maximumMHz, minimumMHz;
    };
    const Case cases[] = {
        {"a 1.5 GHz PowerPC with its low step",
         1499999,
         750000,
         1000000,
         {1500, 1499999000u},
         1000,
         1500,
         750},
        {"3.5 GHz still fits hertz", 3500000, 800000, U(), {3500, 3500000000u}, M(), 3500, 800},
        {"4.29 GHz does not fit hertz",
         4294968,
         400000,
         4294968,
         {4295, std::nullopt},
         4295,
         4295,
         400},
        {"the largest hertz", 4294967, U(), U(), {4295, 4294967000u}, M(), 4295, M()},
        {"megahertz beyond the processor services' range",
         40000000,
         U(),
         32767499,
         {40000, std::nullopt},
         32767,
         M(),
         M()},
        {"below half a megahertz: hertz only",
         400,
         400,
         400,
         {std::nullopt, 400000u},
         M(),
         M(),
         M()},
        {"no cpufreq", U(), U(), U(), {}, M(), M(), M()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClockFacts expected;
        expected.processor = c.processor;
        expected.currentMHz = c.currentMHz;
        expected.maximumMHz = c.maximumMHz;
        expected.minimumMHz = c.minimumMHz;
        // This needs no more than operator== of ClockFacts. A failure prints the row's name but
        // not which field differs.
        EXPECT_TRUE(ClocksFromKilohertz(c.maximum, c.minimum, c.current) == expected);
    }
}

// ClockFromHertz fills its two answers independently, so either can be present without the other.
// Megahertz are rounded to the nearest, halves upward: 1500000 Hz gives 2 and 1499999 Hz gives 1.
// A result of 0 is left out.
TEST(ProcessorFactsTest, SelectorsFromOneFigure) {
    using H = std::optional<uint64_t>;
    using MHz = std::optional<macos::SInt32>;
    using Hz = std::optional<macos::UInt32>;
    struct Case {
        const char* name;
        H hertz;
        // Signed and 32 bits wide: 1 << 62 Hz is about 4.6 million million megahertz, far beyond
        // it, so that row has neither answer.
        MHz megahertz;
        // The unrounded figure, present up to 4294967295; one hertz more leaves only the
        // megahertz.
        Hz exact;
    };
    const Case cases[] = {
        {"a VM's 1996.248 MHz", 1996248000u, 1996, 1996248000u},
        {"a G3's 266 MHz", 266000000u, 266, 266000000u},
        {"a hair below 1.5 GHz rounds up", 1499999994u, 1500, 1499999994u},
        {"half a megahertz rounds up", 1500000u, 2, 1500000u},
        {"just under half rounds down", 1499999u, 1, 1499999u},
        {"the largest hertz", 4294967295u, 4295, 4294967295u},
        {"one more is megahertz only", 4294967296u, 4295, Hz()},
        {"below half a megahertz: hertz only", 499999u, MHz(), 499999u},
        {"beyond any megahertz answer", uint64_t(1) << 62, MHz(), Hz()},
        {"no figure", H(), MHz(), Hz()},
        {"0 is no clock", 0u, MHz(), Hz()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClockSelectors clock = ClockFromHertz(c.hertz);
        EXPECT_EQ(clock.megahertz, c.megahertz);
        EXPECT_EQ(clock.hertz, c.exact);
    }
}

// Captured from /proc/cpuinfo on this Debian 12 x86_64 machine (first lines).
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
    // The blank line ends the processor's stanza, and the lines after it describe the whole
    // machine. Only the cpu text varies; the clock reads as 1499999994 Hz and the revision as the
    // PVR 0x80030102.
    return "processor\t: 0\n"
           "cpu\t\t: " +
           cpu +
           "\n"
           "clock\t\t: 1499.999994MHz\n"
           "revision\t: 1.2 (pvr 8003 0102)\n"
           "bogomips\t: 73.72\n"
           "\n"
           "timebase\t: 18432000\n"
           "platform\t: PowerMac\n"
           "model\t\t: PowerBook5,8\n";
}

// The first stanza of /proc/cpuinfo of the POWER7 in the lscpu dumps, lines kept verbatim.
const char* kPOWER7 =
    "processor\t: 0\n"
    "cpu\t\t: POWER7 (architected), altivec supported\n"
    "clock\t\t: 3000.000000MHz\n"
    "revision\t: 2.1 (pvr 003f 0201)\n"
    "\n";

// The reading takes two steps: CPUInfoStanza picks one processor's lines, and the clock and PVR
// readers then see only those. A figure from another processor or from the machine's own lines
// therefore cannot slip in.
TEST(ProcessorFactsTest, CPUInfoOfOneProcessor) {
    using Hz = std::optional<uint64_t>;
    using PVR = std::optional<uint32_t>;
    using CPU = std::optional<unsigned>;
    // Stanzas made up to tell one processor's lines from another's.
    const std::string twoX86 = std::string(kX86) + "\nprocessor\t: 1\ncpu MHz\t\t: 800.000\n";
    // Processor 0 has no stanza here, and processors 1 and 2 differ in both clock and PVR, so
    // picking the wrong one would show in either answer.
    const std::string firstOffline =
        "processor\t: 1\ncpu\t\t: 7447A\nclock\t\t: 1250.000000MHz\nrevision\t: 1.2 (pvr "
        "8003 0102)\n\nprocessor\t: 2\ncpu\t\t: 7447A\nclock\t\t: 1333.000000MHz\n"
        "revision\t: 1.5 (pvr 8003 0105)\n\ntimebase\t: 18432000\n";
    struct Case {
        const char* name;
        std::string cpuinfo;
        // With no number the first stanza is used. A number that has no stanza gives nothing and
        // does not fall back to the first, since that would report another processor's clock.
        CPU cpu;
        // The decimal is scaled by a million, digits past the sixth being dropped and not rounded:
        // 1.0000009 gives 1000000. A clock line must carry the unit MHz, whereas a cpu MHz line
        // has it in its name. Zero, an exponent or a figure too large gives nullopt.
        Hz hertz;
        // The two hexadecimal halves are joined with the first on top: 003f 0201 gives 0x003F0201.
        // Both halves, of at most four digits, and the closing parenthesis must be there.
        PVR pvr;
    };
    const Case cases[] = {
        {"x86: cpu MHz", kX86, 0u, 2445414000u, PVR()},
        {"x86: the stanza of the processor asked for", twoX86, 1u, 800000000u, PVR()},
        {"x86: the first stanza when the online list is unknown", twoX86, CPU(), 2445414000u,
         PVR()},
        {"PowerPC: clock and revision", PowerMac("7447A, altivec supported"), 0u, 1499999994u,
         0x80030102u},
        {"POWER7", kPOWER7, 0u, 3000000000u, 0x003F0201u},
        {"processor 0 offline: the first online one's stanza", firstOffline, 2u, 1333000000u,
         0x80030105u},
        {"processor 0 offline and asked for: nothing", firstOffline, 0u, Hz(), PVR()},
        {"machine lines after the stanzas belong to no processor",
         "processor\t: 0\ncpu\t\t: 740/750\n\nclock\t\t: 400MHz\nrevision\t: 2.2 (pvr "
         "0008 0202)\n",
         0u, Hz(), PVR()},
        {"stanzas without blank lines between them",
         "processor\t: 0\ncpu MHz\t\t: 1000.5\nprocessor\t: 1\ncpu MHz\t\t: 2000.0\n", 1u,
         2000000000u, PVR()},
        {"a clock in whole megahertz", "processor\t: 0\nclock\t\t: 400MHz\n", 0u, 400000000u,
         PVR()},
        {"a clock in another unit", "processor\t: 0\nclock\t\t: 1.2GHz\n", 0u, Hz(), PVR()},
        {"a clock without its unit", "processor\t: 0\nclock\t\t: 400\n", 0u, Hz(), PVR()},
        {"digits below a hertz dropped", "processor\t: 0\ncpu MHz\t\t: 1.0000009\n", 0u, 1000000u,
         PVR()},
        {"cpu MHz not a number", "processor\t: 0\ncpu MHz\t\t: 2.4e3\n", 0u, Hz(), PVR()},
        {"cpu MHz with nothing after the point", "processor\t: 0\ncpu MHz\t\t: 2400.\n", 0u, Hz(),
         PVR()},
        {"cpu MHz of 0", "processor\t: 0\ncpu MHz\t\t: 0.000\n", 0u, Hz(), PVR()},
        {"a corrupt, huge figure", "processor\t: 0\ncpu MHz\t\t: 99999999999999\n", 0u, Hz(),
         PVR()},
        {"a revision without pvr", "processor\t: 0\nrevision\t: 2.1\n", 0u, Hz(), PVR()},
        {"a pvr of one half", "processor\t: 0\nrevision\t: 2.1 (pvr 003f)\n", 0u, Hz(), PVR()},
        {"a pvr half too long", "processor\t: 0\nrevision\t: 2.1 (pvr 1003f 0201)\n", 0u, Hz(),
         PVR()},
        {"a pvr not in hexadecimal", "processor\t: 0\nrevision\t: 2.1 (pvr 00zz 0201)\n", 0u, Hz(),
         PVR()},
        {"a pvr left open", "processor\t: 0\nrevision\t: 2.1 (pvr 003f 0201\n", 0u, Hz(), PVR()},
        {"empty", "", 0u, Hz(), PVR()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A string_view owns no text, so the cpuinfo it was taken from must outlive it; here the
        // row holds that string.
        std::string_view stanza = CPUInfoStanza(c.cpuinfo, c.cpu);
        EXPECT_EQ(CPUInfoClockHertz(stanza), c.hertz);
        EXPECT_EQ(CPUInfoPVR(stanza), c.pvr);
    }
}

// DeviceTreeNumber reads one or two 32-bit cells, most significant byte first, and refuses any
// other length. The bytes 0F DA D6 80 make 266000000. A cell with its top bit set stays positive,
// and a zero cell is returned as 0; it is ClockFromHertz that takes 0 for no clock.
TEST(ProcessorFactsTest, DeviceTreeNumbers) {
    struct Case {
        const char* name;
        // Built with explicit lengths, because the numbers may contain NUL bytes that would cut a
        // plain literal short.
        std::string bytes;
        std::optional<uint64_t> expected;
    };
    const Case cases[] = {
        {"one cell: 266 MHz", std::string("\x0F\xDA\xD6\x80", 4), 266000000u},
        {"one cell with its top bit set: 2.5 GHz", std::string("\x95\x02\xF9\x00", 4), 2500000000u},
        {"two cells", std::string("\x00\x00\x00\x01\x2A\x05\xF2\x00", 8), 5000000000u},
        {"a zero cell", std::string(4, '\0'), 0u},
        {"three bytes", std::string("\x0F\xDA\xD6", 3), std::nullopt},
        {"three cells", std::string(12, '\x01'), std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeviceTreeNumber(c.bytes), c.expected);
    }
    // A length of 4 takes in the terminating NUL, with which device-tree strings end; the next
    // line shows that the bare word is accepted too.
    EXPECT_TRUE(IsDeviceTreeCPU(std::string("cpu", 4)));
    EXPECT_TRUE(IsDeviceTreeCPU("cpu"));
    // The match is on the whole word, so a name that merely begins with cpu, such as that of the
    // node holding the processors, is refused.
    EXPECT_FALSE(IsDeviceTreeCPU(std::string("cpus", 5)));
    EXPECT_FALSE(IsDeviceTreeCPU(std::string("memory", 7)));
    EXPECT_FALSE(IsDeviceTreeCPU(""));
}

// PowerPCTypeCode looks at the upper half of the PVR, the version, and ignores the lower half, the
// revision: 0x00080202 and 0x00083311 both give 0x108. For low versions the code is 0x100 plus the
// version, but 0x8000 gives 0x110 and 0x7000 gives 0x120.
TEST(ProcessorFactsTest, PowerPCTypeCodes) {
    struct Case {
        const char* name;
        uint32_t pvr;
        // nullopt for a version without a code of its own. The arithmetic alone must not supply
        // one: 0x003F would make 0x13F, yet the POWER7 is expected to have none.
        std::optional<macos::UInt32> expected;
    };
    const Case cases[] = {
        {"601", 0x00010001, 0x101},
        {"603", 0x00030101, 0x103},
        {"604", 0x00040103, 0x104},
        {"603e", 0x00060101, 0x106},
        {"603ev", 0x00070201, 0x107},
        {"750", 0x00080202, 0x108},
        {"750CXe: a 750 by its version", 0x00083311, 0x108},
        {"604e", 0x00090202, 0x109},
        {"604ev", 0x000A0100, 0x10A},
        {"7400", 0x000C0209, 0x10C},
        {"7450", 0x80000201, 0x110},
        {"7455", 0x80010302, 0x111},
        {"7447", 0x80020101, 0x112},
        {"7447A", 0x80030102, 0x113},
        {"750FX", 0x70000203, 0x120},
        {"970", 0x00390202, 0x139},
        {"970FX", 0x003C0300, 0x13C},
        {"970MP", 0x00440101, 0x144},
        {"7410, which Mac OS X names no other way", 0x800C1104, std::nullopt},
        {"7448", 0x80040202, std::nullopt},
        {"750GX", 0x70020101, std::nullopt},
        {"POWER7 of the lscpu dump", 0x003F0201, std::nullopt},
        {"the revision half alone names nothing", 0x00000008, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PowerPCTypeCode(c.pvr), c.expected);
    }
}

}  // namespace
