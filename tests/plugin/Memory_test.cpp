// The memory methods on described machines: scaling, unsigned responses, fallbacks and failures,
// and the exact queries each one makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/Commands.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

// One row of AnswersFromTheMachine: `method` is evaluated on `machine`, and its answer must equal
// `expected` exactly, as a double. `calls` is the whole list of system calls in order, so an
// extra, missing or reordered query fails the row too.
struct MemoryCase {
    const char* name;
    macos::Machine machine;
    const char* method;
    double expected;
    Calls calls;
};

// An empty optional stands for a query that fails, not for a count of 0.
macos::Machine Paged(std::optional<uint32_t> pageSize, std::optional<uint32_t> freePages) {
    macos::Machine machine;
    machine.pageSize = pageSize;
    machine.freePages = freePages;
    return machine;
}

// Calls as the log spells them. The trailing blank in 'ram ' belongs to the four-character
// selector.
const Calls kRamm = {"Gestalt('ramm')"};
const Calls kRammRam = {"Gestalt('ramm')", "Gestalt('ram ')"};
const Calls kLram = {"Gestalt('lram')"};
// The same three calls are expected when the page size or the statistics fail: neither failure
// cuts the sequence short.
const Calls kMach = {"mach_host_self()", "host_page_size()", "host_statistics(2, 15)"};

class MemoryTest : public PluginTest {};

TEST_F(MemoryTest, AnswersFromTheMachine) {
    // Worked numbers: 4096 MiB times 1048576 is 4294967296, one more than 32 bits hold; 2097152
    // free pages of 4096 bytes are 8589934592. An answer of 0 is a success and stays 0.0, while a
    // failure is -1.0.
    const MemoryCase cases[] = {
        {"ramm in MiB is scaled past 32 bits", WithGestalt({{"ramm", Answer(4096)}}), "PhysicalRAM",
         4294967296.0, kRamm},
        {"ramm with the top bit set is unsigned", WithGestalt({{"ramm", Answer(0x80000000)}}),
         "PhysicalRAM", 2147483648.0 * 1048576.0, kRamm},
        {"ramm answering 0 is used and ram is not asked",
         WithGestalt({{"ramm", Answer(0)}, {"ram ", Answer(1234)}}), "PhysicalRAM", 0.0, kRamm},
        {"ram is the fallback, unscaled",
         WithGestalt({{"ramm", Fails()}, {"ram ", Answer(0xFFFFFFFF)}}), "PhysicalRAM", 4294967295.0,
         kRammRam},
        {"ram with the top bit set is positive",
         WithGestalt({{"ramm", Fails(-1)}, {"ram ", Answer(0x80000000)}}), "PhysicalRAM",
         2147483648.0, kRammRam},
        {"both failing", WithGestalt({{"ramm", Fails()}, {"ram ", Fails()}}), "PhysicalRAM", -1.0,
         kRammRam},
        {"lram unscaled with the top bit set", WithGestalt({{"lram", Answer(0xC0000000)}}),
         "LogicalRAM", 3221225472.0, kLram},
        {"lram failing has no second source", WithGestalt({{"ramm", Answer(1)}, {"lram", Fails()}}),
         "LogicalRAM", -1.0, kLram},
        {"free pages times page size, no 32-bit wrap", Paged(4096, 1u << 21), "AvailableRAM",
         8589934592.0, kMach},
        {"the page size the host reports", Paged(16384, 3), "AvailableRAM", 49152.0, kMach},
        {"a failed page-size query means 4096", Paged(std::nullopt, 5), "AvailableRAM", 20480.0, kMach},
        {"largest counts", Paged(0xFFFFFFFF, 0xFFFFFFFF), "AvailableRAM",
         4294967295.0 * 4294967295.0, kMach},
        {"failed statistics", Paged(16384, std::nullopt), "AvailableRAM", -1.0, kMach},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.machine);
        EXPECT_EQ(Eval(c.method), host::Value(c.expected));
        EXPECT_EQ(OSCalls(), c.calls);
        EXPECT_EQ(HostLog(), Calls{}) << "memory methods call no host service";
    }
}

// Pages that are inactive, purgeable or speculative are not free: only the first word counts.
TEST_F(MemoryTest, FreeMemoryIsFreePagesOnly) {
    // The 1000 free pages alone give 4096000 bytes; adding even the first of the values below,
    // 2000, would give 12288000.
    macos::Machine machine = Paged(4096, 1000);
    machine.vmStatistics = {2000, 5000, 3000, 11, 12, 13, 14, 15, 16, 17, 18, 900, 19, 7000};
    Load(machine);
    EXPECT_EQ(Eval("AvailableRAM"), host::Value(1000.0 * 4096));
}

TEST_F(MemoryTest, NothingIsCachedBetweenCalls) {
    Load(WithGestalt({{"ramm", Answer(8)}}));
    EXPECT_EQ(Eval("PhysicalRAM"), host::Value(8.0 * 1048576.0));
    // The machine is swapped without another Load, so an answer remembered from the first call
    // would still be 8 MiB. Both queries must then appear in the log.
    macos::InstallMachine(WithGestalt({{"ramm", Answer(16)}}));
    EXPECT_EQ(Eval("PhysicalRAM"), host::Value(16.0 * 1048576.0));
    EXPECT_EQ(OSCalls(), (Calls{"Gestalt('ramm')", "Gestalt('ramm')"}));
}

// A dump of a machine's memory files: its meminfo total and its memory blocks, each online.
class MemoryDump {
  public:
    // `blockSize` is hexadecimal text without a prefix, `totalKilobytes` decimal. With
    // `onlineBlocks` 0 no block folder is made at all. A constructor cannot use the ASSERT macros,
    // which return from the function, hence ADD_FAILURE and a plain return.
    MemoryDump(const std::string& blockSize, int onlineBlocks, const std::string& totalKilobytes = "8388608") {
        if (root_.path().empty()) {
            ADD_FAILURE() << "cannot make a directory for the dump";
            return;
        }
        root_.Write("proc/meminfo", "MemTotal:        " + totalKilobytes + " kB\nMemFree:         1024 kB\n");
        root_.Write("sys/devices/system/memory/block_size_bytes", blockSize + "\n");
        // Every block after the first is a link to it, so a dump of many blocks is quick to make.
        if (onlineBlocks > 0) root_.Write("sys/devices/system/memory/memory0/state", "online\n");
        // Starts at 1 because memory0 is the real folder. The target is relative, so it resolves
        // beside the link wherever the dump lies.
        for (int i = 1; i < onlineBlocks; ++i)
            std::filesystem::create_directory_symlink(
                "memory0", root_.Path("sys/devices/system/memory/memory" + std::to_string(i)));
    }
    const std::string& root() const { return root_.path(); }

  private:
    testing_support::TemporaryFolder root_;
};

// Installed memory is the online blocks times their size; a size that overflows on the way is a
// failed query, never a wrapped value and never the meminfo total in its place.
TEST_F(MemoryTest, DumpedMemoryBlocks) {
    struct Case {
        const char* name;
        std::string blockSize;
        int onlineBlocks;
        double expected;
        std::string totalKilobytes = "8388608";
    };
    // 0x8000000 is 128 MiB. Four times 0x4000000000000001 is 2^64 + 4, which would wrap to 4;
    // twice 0x8000000000000000 is 2^64, which would wrap to 0. The largest size does not wrap as
    // one block, but its 2^44 - 1 whole MiB do not fit 32 bits. The default total, 8388608 kB, is
    // 8 GiB.
    const Case cases[] = {
        {"four blocks of 128 MiB", "8000000", 4, 512.0 * 1048576.0},
        {"four blocks that wrap to 4 bytes", "4000000000000001", 4, -1.0},
        {"two blocks that wrap to 0", "8000000000000000", 2, -1.0},
        {"one block of the largest size: too large for the MiB answer", "ffffffffffffffff", 1, -1.0},
        {"no online block: the meminfo total", "8000000", 0, 8.0 * 1024 * 1048576.0},
        {"no online block and a total of 0: no answer", "8000000", 0, -1.0, "0"},
        {"more blocks than 65,536, every one counted", "8000000", 66000, 66000 * 128.0 * 1048576.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the load and kept to the end of the pass, so the files outlive the query
        // that reads them.
        MemoryDump dump(c.blockSize, c.onlineBlocks, c.totalKilobytes);
        LoadLive({}, dump.root());
        EXPECT_EQ(Eval("PhysicalRAM"), host::Value(c.expected));
    }
}

// Total online memory as util-linux's lsmem reports it, or nothing where the tool is absent.
std::optional<double> LsmemOnlineBytes() {
    auto summary = CommandOutput("lsmem -b --summary=only");
    unsigned long long bytes = 0;
    // Without output `at` is npos, and the test below then stops before it touches `summary`. The
    // blank before %llu matches any run of blanks, so the column's padding does not matter.
    size_t at = summary ? summary->find("Total online memory:") : std::string::npos;
    if (at == std::string::npos || std::sscanf(summary->c_str() + at, "Total online memory: %llu", &bytes) != 1)
        return std::nullopt;
    return double(bytes);
}

TEST_F(MemoryTest, LiveMachineReportsInstalledMemory) {
    LoadLive();
    auto installed = LsmemOnlineBytes();
    if (!installed) GTEST_SKIP() << "lsmem is not available";
    // The answer is a whole number of MiB, so the bytes from lsmem are rounded down first: 1572864
    // would become 1048576.
    EXPECT_EQ(Eval("PhysicalRAM"), host::Value(std::floor(*installed / 1048576.0) * 1048576.0));
    // std::get throws if the answer is not a double; a failed query, -1.0, is caught by the next
    // check.
    auto available = std::get<double>(Eval("AvailableRAM"));
    EXPECT_GT(available, 0.0);
    EXPECT_LE(available, *installed);
}

}  // namespace
