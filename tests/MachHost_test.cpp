// The Mach host calls on described machines: the statistics record filled word by word in the
// system's order, and the failures the machine states.
#include "macos/interfaces/libSystem/MachHost.h"

#include <gtest/gtest.h>

#include <vector>

#include "macos/model/Machine.h"

namespace macos {
namespace {

// Free pages are 1 and the fourteen statistics run from 2 to 15, so word i must hold i + 1. Two
// swapped words, or one skipped, show up as numbers out of sequence.
TEST(MachHostTest, StatisticsFillEveryWordInOrder) {
    Machine machine;
    machine.freePages = 1;
    machine.vmStatistics = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    InstallMachine(machine);
    // One word longer than the count passed to the call and filled with -1, so a write past the
    // fifteenth word would change the last -1.
    std::vector<integer_t> words(HOST_VM_INFO_COUNT + 1, -1);
    mach_msg_type_number_t count = HOST_VM_INFO_COUNT;
    ASSERT_EQ(host_statistics(mach_host_self(), HOST_VM_INFO, words.data(), &count), KERN_SUCCESS);
    EXPECT_EQ(count, HOST_VM_INFO_COUNT);
    EXPECT_EQ(words, (std::vector<integer_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1}))
        << "free, active, inactive, wired, zero-filled, reactivated, page-ins, page-outs, faults, "
           "copy-on-write faults, lookups, hits, purgeable, purges, speculative; nothing beyond";
    // The calls find the machine without being handed it, so it outlives the test unless an empty
    // one takes its place.
    InstallMachine({});
}

TEST(MachHostTest, FailuresOnRequest) {
    Machine machine;
    machine.pageSize = 16384;
    machine.freePages = 7;
    machine.failingCalls["host_page_size"] = {1, 1};
    // The pair is successes first, then failures: {0, 2} fails two calls at once and then answers,
    // while {1, 1} above answers one call, fails the next and then answers again.
    machine.failingCalls["host_statistics"] = {0, 2};
    InstallMachine(machine);
    struct Case {
        const char* name;
        kern_return_t pageSizeResult;
        vm_size_t pageSize;
        kern_return_t statisticsResult;
        integer_t freePages;
    };
    // The rows are successive calls on one machine, so their order matters.
    const Case cases[] = {
        {"the page size once, the statistics fail", KERN_SUCCESS, 16384, KERN_FAILURE, -1},
        {"the page size fails once, the statistics twice", KERN_FAILURE, 4096, KERN_FAILURE, -1},
        {"then both answer again", KERN_SUCCESS, 16384, KERN_SUCCESS, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to a value other than the machine's 16384, so a failed call must leave it at
        // 4096.
        vm_size_t pageSize = 4096;
        EXPECT_EQ(host_page_size(mach_host_self(), &pageSize), c.pageSizeResult);
        EXPECT_EQ(pageSize, c.pageSize);
        integer_t words[HOST_VM_INFO_COUNT];
        words[0] = -1;
        mach_msg_type_number_t count = HOST_VM_INFO_COUNT;
        EXPECT_EQ(host_statistics(mach_host_self(), HOST_VM_INFO, words, &count), c.statisticsResult);
        EXPECT_EQ(words[0], c.freePages);
    }
    InstallMachine({});
}

}  // namespace
}  // namespace macos
