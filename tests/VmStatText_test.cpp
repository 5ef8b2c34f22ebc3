// vm_stat output as the Mach host's page size and free pages: the Intel Mac's capture and the
// forms around it.
#include "macos/described/VmStatText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using namespace macos::described;

std::string Capture(const std::string& name) {
    std::ifstream in(std::string(SITQX_TEST_CAPTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(VmStatTextTest, PageSizeAndFreePages) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<uint32_t> pageSize, freePages;
        std::vector<size_t> warningLines;
    };
    const Case cases[] = {
        // tests/captures/intel-mac_vm_stat.txt: line 1 "(page size of 4096 bytes)", line 2
        // "Pages free: 28430."
        {"the Intel Mac's capture", Capture("intel-mac_vm_stat.txt"), 4096, 28430, {}},
        {"Apple silicon's page size",
         "Mach Virtual Memory Statistics: (page size of 16384 bytes)\nPages free:       3402.\n", 16384, 3402, {}},
        {"no page size in the title", "Mach Virtual Memory Statistics:\nPages free: 10.\n", std::nullopt, 10, {1}},
        {"a count that cannot be read", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: many.\n",
         4096, std::nullopt, {2}},
        {"a count past 32 bits", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: 4294967296.\n",
         4096, std::nullopt, {2}},
        {"cut inside a line", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free:     284\nPages act",
         4096, 284, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LooksLikeVmStat(c.text));
        Imported read = ReadVmStat(c.text);
        EXPECT_EQ(read.machine.pageSize, c.pageSize);
        EXPECT_EQ(read.machine.freePages, c.freePages);
        std::vector<size_t> lines;
        for (const auto& warning : read.warnings) lines.push_back(warning.line);
        EXPECT_EQ(lines, c.warningLines);
    }
    EXPECT_FALSE(LooksLikeVmStat("Pages free: 10.\n"));
}

}  // namespace
