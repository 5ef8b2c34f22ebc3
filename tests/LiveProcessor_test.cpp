// The live machine's processor facts read from files: the two lscpu dumps (real machines' /proc
// and /sys) against what lscpu says of them, and small made-up trees for what the dumps do not
// show (a first processor offline, a PowerMac's device tree, core ids that repeat).
#include "macos/sources/live/LiveProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "macos/model/CallLog.h"
#include "macos/sources/live/LiveFiles.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace macos;
using Selectors = std::map<std::string, SInt32>;
using Integers = std::map<std::string, SInt32>;
using MHz = std::optional<SInt16>;

// The processor facts the live layer reads below the root, every group asked for.
struct ProcessorFacts {
    // Keyed by sysctl name, such as hw.ncpu. ReadBelow copies the machine's whole map, so an entry
    // a case did not expect fails it just as a wrong value does.
    Integers sysctl;
    Selectors gestalt;  // the selectors that answer, by their four characters
    // Empty when the reader set no count, which is a different result from a count of zero.
    std::optional<UInt32> mpProcessors;
    // Whole megahertz, empty where the speed is not known. A known clock in gestalt does not imply
    // these: the POWER7 dump has mclk 3000 and none of the three.
    MHz current, maximum, minimum;
    // Every field takes part, so a fact that should be missing is checked as strictly as one that
    // should be there.
    bool operator==(const ProcessorFacts& other) const {
        return sysctl == other.sysctl && gestalt == other.gestalt &&
               mpProcessors == other.mpProcessors && current == other.current &&
               maximum == other.maximum && minimum == other.minimum;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProcessorFacts. Without it a failed comparison would show the struct as raw bytes.
void PrintTo(const ProcessorFacts& facts, std::ostream* out) {
    for (const auto& [name, value] : facts.sysctl) *out << name << "=" << value << " ";
    for (const auto& [name, value] : facts.gestalt) *out << "'" << name << "'=" << value << " ";
    // The parameter is auto because mpProcessors and the speeds are optionals of different integer
    // types. A missing value prints as "-", which keeps it apart from 0.
    auto print = [out](const char* name, auto value) {
        *out << name << "=";
        if (value)
            *out << *value;
        else
            *out << "-";
        *out << " ";
    };
    print("mp", facts.mpProcessors);
    print("current", facts.current);
    print("maximum", facts.maximum);
    print("minimum", facts.minimum);
}

// Runs the reader with every group of facts on a directory that stands in for "/", then gathers
// what it set into one comparable value. The machine and the core count cache are new on each
// call, so nothing carries over from one case to the next.
ProcessorFacts ReadBelow(const std::string& root) {
    Machine machine;
    live::CoreCountCache cache;
    live::AddProcessorFacts(machine, Facts::All, live::LiveFiles(root), cache);
    ProcessorFacts facts;
    facts.sysctl = machine.sysctlIntegers;
    for (const auto& [selector, answer] : machine.gestalt) {
        // A selector that is stored with an error counts as not answering, so the expected maps
        // list just the successful ones.
        if (answer.result != noErr) continue;
        std::string name;
        // Takes the selector's bytes from the highest down, which gives its characters in reading
        // order: 0x70636C6B becomes "pclk".
        for (int shift = 24; shift >= 0; shift -= 8) name += char((selector >> shift) & 0xFF);
        facts.gestalt[name] = answer.response;
    }
    facts.mpProcessors = machine.mpProcessors;
    facts.current = machine.currentProcessorMHz;
    facts.maximum = machine.maximumProcessorMHz;
    facts.minimum = machine.minimumProcessorMHz;
    return facts;
}

// hw.ncpu and hw.logicalcpu are expected to agree, so one argument fills both. Counts(16, 4)
// stands for 16 hardware threads on 4 cores.
Integers Counts(SInt32 logical, SInt32 physical) {
    return {{"hw.ncpu", logical}, {"hw.logicalcpu", logical}, {"hw.physicalcpu", physical}};
}

TEST(LiveProcessorTest, LscpuDumps) {
    struct Case {
        const char* dump;
        ProcessorFacts expected;
    };
    // The pclk answers are in hertz and held in a signed 32-bit integer, so speeds above
    // 2147483647 wrap: 2667000000 is stored as -1627967296 and 3000000000 as -1294967296. The
    // expected values go through the same conversion, so the same 32 bits are compared.
    const Case cases[] = {
        // "CPU(s): 4", "On-line CPU(s) list: 0-3"; "Thread(s) per core: 2", "Core(s) per
        // socket: 2", "Socket(s): 1"; "CPU max MHz: 2667.0000", "CPU min MHz: 1199.0000". The
        // current speed is the first processor's scaling_cur_freq, 1199000 (lscpu shows only
        // the mean of all four, "CPU(s) scaling MHz: 59%").
        {"x86_64-dell_e4310",
         {Counts(4, 2), {{"mclk", 2667}, {"pclk", 2667000000}}, 4u, 1199, 2667, 1199}},
        // "CPU(s): 16", "On-line CPU(s) list: 0-15"; "Thread(s) per core: 4", "Core(s) per
        // socket: 1", "Socket(s): 4". lscpu prints no clock without cpufreq; the dump's
        // /proc/cpuinfo says "clock : 3000.000000MHz". "Model: 2.1 (pvr 003f 0201)" is a
        // POWER7, which has no type code.
        {"ppc64-POWER7",
         {Counts(16, 4),
          {{"mclk", 3000}, {"pclk", SInt32(3000000000u)}},
          16u,
          MHz(),
          MHz(),
          MHz()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        // SITQX_FIXTURES is a string macro that the build has to define as the directory holding
        // the dumps. Each dump serves as a root with its own /proc and /sys.
        EXPECT_EQ(ReadBelow(std::string(SITQX_FIXTURES) + "/" + c.dump), c.expected);
    }
}

// A made-up machine's files in a folder of their own, by their paths on the machine.
using testing_support::TemporaryFolder;

using Files = std::map<std::string, std::string>;

// These prefixes end in a slash so that a file name can be appended directly.
const std::string kCPU = "/sys/devices/system/cpu/";
const std::string kG4 = "/proc/device-tree/cpus/PowerPC,G4@0/";
const std::string kG5 = "/proc/device-tree/cpus/PowerPC,970MP@0/";

// One 32-bit device tree cell: four bytes, most significant first, whatever the host's byte order.
// Cell(1250) is 00 00 04 E2. Two cells in a row make a 64-bit value, high half first, as in the
// G5's clock-frequency.
std::string Cell(uint32_t value) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char((value >> shift) & 0xFF);
    return bytes;
}

TEST(LiveProcessorTest, MadeUpMachines) {
    struct Case {
        const char* name;
        Files files;
        ProcessorFacts expected;
    };
    const Case cases[] = {
        {"a PowerMac G4 whose processor 0 is offline: its cpuinfo stanza, its device tree",
         {{kCPU + "online", "1\n"},
          {kCPU + "cpu1/topology/thread_siblings_list", "1\n"},
          {"/proc/cpuinfo",
           "processor\t: 1\ncpu\t\t: 7447A, altivec supported\nclock\t\t: 1250.000000MHz\n"
           "revision\t: 1.2 (pvr 8003 0102)\n\ntimebase\t: 18432000\nplatform\t: PowerMac\n"},
          {"/proc/device-tree/cpus/#address-cells", Cell(1)},
          {"/proc/device-tree/cpus/l2-cache/device_type", std::string("cache", 6)},
          {kG4 + "device_type", std::string("cpu", 4)},
          {kG4 + "clock-frequency", Cell(1249999000)},
          {kG4 + "bus-frequency", Cell(166666666)}},
         {Counts(1, 1),
          {{"mclk", 1250},
           {"pclk", 1250000000},
           {"bclm", 167},
           {"bclk", 166666666},
           {"cput", 0x113}},
          1u,
          MHz(),
          MHz(),
          MHz()}},
        {"a G5 whose cpuinfo has no clock or revision: the device tree's figures",
         {{kCPU + "online", "0-1\n"},
          {kCPU + "cpu0/topology/thread_siblings_list", "0\n"},
          {kCPU + "cpu1/topology/thread_siblings_list", "1\n"},
          {"/proc/cpuinfo",
           "processor\t: 0\ncpu\t\t: PPC970MP, altivec supported\n\n"
           "processor\t: 1\ncpu\t\t: PPC970MP, altivec supported\n\n"},
          {kG5 + "device_type", std::string("cpu", 4)},
          {kG5 + "clock-frequency", Cell(0) + Cell(2500000000u)},
          {kG5 + "bus-frequency", Cell(1250000000)},
          {kG5 + "cpu-version", Cell(0x00440101)}},
         {Counts(2, 2),
          {{"mclk", 2500},
           {"pclk", SInt32(2500000000u)},
           {"bclm", 1250},
           {"bclk", 1250000000},
           {"cput", 0x144}},
          2u,
          MHz(),
          MHz(),
          MHz()}},
        {"core ids that repeat across clusters, without thread lists",
         {{kCPU + "online", "0-3\n"},
          {kCPU + "cpu0/topology/physical_package_id", "0\n"},
          {kCPU + "cpu0/topology/cluster_id", "0\n"},
          {kCPU + "cpu0/topology/core_id", "0\n"},
          {kCPU + "cpu1/topology/physical_package_id", "0\n"},
          {kCPU + "cpu1/topology/cluster_id", "0\n"},
          {kCPU + "cpu1/topology/core_id", "1\n"},
          {kCPU + "cpu2/topology/physical_package_id", "0\n"},
          {kCPU + "cpu2/topology/cluster_id", "1\n"},
          {kCPU + "cpu2/topology/core_id", "0\n"},
          {kCPU + "cpu3/topology/physical_package_id", "0\n"},
          {kCPU + "cpu3/topology/cluster_id", "1\n"},
          {kCPU + "cpu3/topology/core_id", "1\n"}},
         {Counts(4, 4), {}, 4u, MHz(), MHz(), MHz()}},
        {"cpufreq on the second processor only, the first offline",
         {{kCPU + "online", "1\n"},
          {kCPU + "cpu1/topology/core_cpus_list", "1\n"},
          {kCPU + "cpu1/cpufreq/cpuinfo_max_freq", "1800000\n"},
          {kCPU + "cpu1/cpufreq/cpuinfo_min_freq", "600000\n"},
          {kCPU + "cpu1/cpufreq/scaling_cur_freq", "900000\n"},
          {"/proc/cpuinfo", "processor\t: 1\ncpu MHz\t\t: 900.000\n"}},
         {Counts(1, 1), {{"mclk", 1800}, {"pclk", 1800000000}}, 1u, 900, 1800, 600}},
        {"cpuinfo_cur_freq where scaling_cur_freq is missing",
         {{kCPU + "online", "0\n"},
          {kCPU + "cpu0/topology/core_cpus_list", "0\n"},
          {kCPU + "cpu0/cpufreq/cpuinfo_max_freq", "2000000\n"},
          {kCPU + "cpu0/cpufreq/cpuinfo_min_freq", "800000\n"},
          {kCPU + "cpu0/cpufreq/cpuinfo_cur_freq", "1200000\n"}},
         {Counts(1, 1), {{"mclk", 2000}, {"pclk", 2000000000}}, 1u, 1200, 2000, 800}},
        {"no /sys: no counts, the first stanza's clock",
         {{"/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1996.248\n"}},
         {{}, {{"mclk", 1996}, {"pclk", 1996248000}}, std::nullopt, MHz(), MHz(), MHz()}},
        {"a first stanza longer than a page: its lines before the cut",
         {{"/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1996.248\nflags\t\t: " +
                                std::string(5000, 'f') + "\n\nprocessor\t: 1\n"}},
         {{}, {{"mclk", 1996}, {"pclk", 1996248000}}, std::nullopt, MHz(), MHz(), MHz()}},
        {"a clock line cut by the page is no clock, not a wrong one",
         {{"/proc/cpuinfo", "processor\t: 0\nflags\t\t: " + std::string(4096 - 36, 'f') +
                                "\ncpu MHz\t\t: 1996.248\n"}},
         {{}, {}, std::nullopt, MHz(), MHz(), MHz()}},
        {"nothing at all", {}, {{}, {}, std::nullopt, MHz(), MHz(), MHz()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder tree;
        ASSERT_FALSE(tree.path().empty());
        for (const auto& [path, bytes] : c.files) tree.Write(path, bytes);
        EXPECT_EQ(ReadBelow(tree.path()), c.expected);
    }
}

// The processor's clock names the file it was read from: cpufreq, else the first stanza of
// cpuinfo, else the device tree's processor node.
TEST(LiveProcessorTest, TheClockNamesWhereItWasRead) {
    struct Case {
        const char* name;
        Files files;
        std::string source;
    };
    const Case cases[] = {
        {"cpufreq",
         {{kCPU + "online", "0\n"},
          {kCPU + "cpu0/cpufreq/cpuinfo_max_freq", "2000000\n"},
          {"/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1996.248\n"}},
         kCPU + "cpu*/cpufreq"},
        {"cpuinfo", {{"/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 1996.248\n"}}, "/proc/cpuinfo"},
        {"the device tree",
         {{"/proc/cpuinfo", "processor\t: 0\ncpu\t\t: PPC970MP, altivec supported\n"},
          {kG5 + "device_type", std::string("cpu", 4)},
          {kG5 + "clock-frequency", Cell(0) + Cell(2500000000u)}},
         kG5 + "clock-frequency"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder tree;
        ASSERT_FALSE(tree.path().empty());
        for (const auto& [path, bytes] : c.files) tree.Write(path, bytes);
        Machine machine;
        FactOrigins origins;
        live::CoreCountCache cache;
        live::AddProcessorFacts(machine, Facts::Clocks, live::LiveFiles(tree.path()), cache, &origins);
        ASSERT_TRUE(origins.gestalt.count(FourCharCode("pclk")));
        const Origin clock = origins.gestalt[FourCharCode("pclk")];
        ASSERT_LT(clock.source, origins.sources.size());
        EXPECT_EQ(origins.sources[clock.source], c.source);
    }
}

// The physical count is kept while the online list is the same, and read again when it
// changes: processors taken offline or brought back change the count at once.
TEST(LiveProcessorTest, ThePhysicalCountFollowsTheOnlineList) {
    TemporaryFolder tree;
    ASSERT_FALSE(tree.path().empty());
    for (int cpu = 0; cpu < 4; ++cpu)
        tree.Write(kCPU + "cpu" + std::to_string(cpu) + "/topology/core_cpus_list",
                   cpu < 2 ? "0-1\n" : "2-3\n");
    live::CoreCountCache cache;
    live::LiveFiles files(tree.path());
    const std::pair<const char*, SInt32> rounds[] = {{"0-3\n", 2}, {"0-1\n", 1}, {"0-3\n", 2}, {"2\n", 1}};
    for (const auto& [online, physical] : rounds) {
        SCOPED_TRACE(online);
        tree.Write(kCPU + "online", online);
        Machine machine;
        live::AddProcessorFacts(machine, Facts::PhysicalCores, files, cache);
        EXPECT_EQ(machine.sysctlIntegers["hw.physicalcpu"], physical);
    }
}

// Each group of facts reads its own files and no others; /proc/cpuinfo is read once for the
// clocks and the type together.
TEST(LiveProcessorTest, FilesEachQueryReads) {
    using Reads = std::vector<std::string>;
    const std::string cpu = "/sys/devices/system/cpu/";
    // Without a cpufreq policy or cpufreq for the first processor, no other processor is tried.
    const Reads noCpufreq = {cpu + "online", cpu + "cpufreq/", "/proc/cpuinfo", "/proc/device-tree/cpus/"};
    struct Case {
        const char* name;
        const char* dump;
        Facts wanted;
        // Compared as a sequence, so the order of the reads and any repeated read matter as well
        // as the names. The paths are without the dump's directory.
        Reads expected;
    };
    // The rows "clocks without cpufreq" and "clocks and type" share one list, which is how a
    // second read of /proc/cpuinfo would be noticed. Paths ending in a slash are directories. The
    // last row asks for facts of other kinds and expects no read at all.
    const Case cases[] = {
        {"counts", "x86_64-dell_e4310", Facts::ProcessorCount, {cpu + "online"}},
        {"clocks from cpufreq",
         "x86_64-dell_e4310",
         Facts::Clocks,
         {cpu + "online", cpu + "cpufreq/", cpu + "cpu0/cpufreq/cpuinfo_max_freq",
          cpu + "cpu0/cpufreq/scaling_cur_freq", cpu + "cpu0/cpufreq/cpuinfo_min_freq",
          "/proc/device-tree/cpus/"}},
        {"clocks without cpufreq", "ppc64-POWER7", Facts::Clocks, noCpufreq},
        {"clocks and type", "ppc64-POWER7", Facts::Clocks | Facts::ProcessorType, noCpufreq},
        {"type", "ppc64-POWER7", Facts::ProcessorType, {cpu + "online", "/proc/cpuinfo"}},
        {"none of these", "ppc64-POWER7", Facts::FreePages | Facts::Font, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        live::CoreCountCache cache;
        // Empties the log of reads, so that the call after AddProcessorFacts returns this case's
        // reads alone.
        macos::TakeFileReads();
        live::AddProcessorFacts(machine, c.wanted,
                                live::LiveFiles(std::string(SITQX_FIXTURES) + "/" + c.dump), cache);
        EXPECT_EQ(macos::TakeFileReads(), c.expected);
    }
}

// What is not a regular file is a failed read, at once: no clock, no type, no hang.
TEST(LiveProcessorTest, CPUInfoThatIsNoFile) {
    struct Case {
        const char* name;
        std::string command;  // makes proc/cpuinfo in the tree
    };
    const Case cases[] = {
        {"a FIFO", "mkfifo proc/cpuinfo"},
        {"a link to a device", "ln -s /dev/zero proc/cpuinfo"},
        {"a directory", "mkdir proc/cpuinfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder tree;
        tree.Write("/proc/.keep", "");
        ASSERT_EQ(std::system(("cd " + tree.path() + " && " + c.command).c_str()), 0);
        EXPECT_EQ(ReadBelow(tree.path()),
                  (ProcessorFacts{{}, {}, std::nullopt, MHz(), MHz(), MHz()}));
    }
}

}  // namespace
