// vm_stat output as the Mach host's page size and free pages: the Intel Mac's capture and the
// forms around it.
#include "macos/sources/described/formats/VmStatText.h"
#include "tests/support/Captures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace macos::described;

std::string Capture(const std::string& name) { return testing_support::CaptureText(name); }

TEST(VmStatTextTest, PageSizeAndFreePages) {
    struct Case {
        const char* name;
        std::string text;
        // An empty optional means the value was not read. One missing value leaves the other
        // intact: a title without a page size still yields 10 free pages.
        std::optional<uint32_t> pageSize, freePages;
        // Line numbers count from 1, in the order the warnings were given.
        std::vector<size_t> warningLines;
    };
    // 4294967296 is 2^32, one more than a uint32_t holds, so it must be refused and not wrap to 0.
    // In the cut text, 284 is accepted without its full stop, and the warning falls on the
    // unfinished third line.
    const Case cases[] = {
        // tests/captures/intel-mac_vm_stat.txt: line 1 "(page size of 4096 bytes)", line 2
        // "Pages free: 28430."
        {"the Intel Mac's capture", Capture("intel-mac_vm_stat.txt"), 4096, 28430, {}},
        {"Apple silicon's page size",
         "Mach Virtual Memory Statistics: (page size of 16384 bytes)\nPages free:       3402.\n", 16384, 3402, {}},
        {"no page size in the title", "Mach Virtual Memory Statistics:\nPages free: 10.\n", std::nullopt, 10, {1}},
        {"a page size of 0 is none", "Mach Virtual Memory Statistics: (page size of 0 bytes)\nPages free: 10.\n",
         std::nullopt, 10, {1}},
        {"a count that cannot be read", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: many.\n",
         4096, std::nullopt, {2}},
        {"a count past 32 bits", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: 4294967296.\n",
         4096, std::nullopt, {2}},
        {"cut inside a line", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free:     284\nPages act",
         4096, 284, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recognition must succeed even for titles with a missing or zero page size; those are
        // faults for the reader to warn about, not grounds to reject the text.
        ASSERT_TRUE(LooksLikeVmStat(c.text));
        Imported read = ReadVmStat(c.text);
        EXPECT_EQ(read.machine.pageSize, c.pageSize);
        EXPECT_EQ(read.machine.freePages, c.freePages);
        std::vector<size_t> lines;
        // Only the positions are compared, so the wording of a warning can change without breaking
        // this test.
        for (const auto& warning : read.warnings) lines.push_back(warning.line);
        EXPECT_EQ(lines, c.warningLines);
    }
    // A count line without the title is not enough to be recognised.
    EXPECT_FALSE(LooksLikeVmStat("Pages free: 10.\n"));
}

// tests/captures/intel-mac_vm_stat.txt, lines 3 to 12: the counts host_statistics fills after
// the free pages. The object cache's line (13) is not a count of the statistics.
TEST(VmStatTextTest, TheOtherCountsOfTheStatistics) {
    Imported read = ReadVmStat(Capture("intel-mac_vm_stat.txt"));
    // This refers into the import result, which must stay alive while the rows are built.
    const macos::VMStatistics& counts = read.machine.vmStatistics;
    struct Row {
        const char* label;
        uint32_t actual, expected;
    };
    // The two counts labelled as not printed are expected to be 0, and their absence must not
    // cause a warning.
    const Row rows[] = {
        {"Pages active", counts.active, 1152576},          {"Pages inactive", counts.inactive, 489054},
        {"Pages speculative", counts.speculative, 7076},   {"Pages wired down", counts.wired, 418217},
        {"Translation faults", counts.faults, 1340091228}, {"Pages copy-on-write", counts.copyOnWriteFaults, 16851357},
        {"Pages zero filled", counts.zeroFilled, 665168768}, {"Pages reactivated", counts.reactivated, 3082708},
        {"Pageins", counts.pageins, 13862917},              {"Pageouts", counts.pageouts, 1384383},
        {"Pages purgeable (not printed)", counts.purgeable, 0}, {"Pages purged (not printed)", counts.purges, 0},
    };
    for (const auto& row : rows) EXPECT_EQ(row.actual, row.expected) << row.label;
    // The capture is complete, so every line, including the object cache's, must pass without a
    // warning.
    EXPECT_EQ(read.warnings.size(), 0u);
}

}  // namespace
