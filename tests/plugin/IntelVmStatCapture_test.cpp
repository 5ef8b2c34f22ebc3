// An Intel Mac's `vm_stat` (older form), kept by puppetlabs/facter as
// spec/fixtures/unit/memory/darwin-vm_stat (commit 6da54012c8409c0d7bf112cdec008c5845d451ed), here
// tests/captures/intel-mac_vm_stat.txt. What the capture shows: a page size of 4096 bytes and
// 28430 free pages, and nothing else the module reports.
#include "tests/support/CaptureTest.h"

namespace {
using namespace testing_support;

class IntelVmStatCaptureTest : public CaptureTest {};

TEST_F(IntelVmStatCaptureTest, VmStatAlone) {
    LoadCaptures({"intel-mac_vm_stat.txt"});
    EXPECT_TRUE(warnings_.empty());
    ExpectAnswers({
        // line 1 "(page size of 4096 bytes)", line 2 "Pages free: 28430." : 28430 x 4096
        {"AvailableRAM", 116449280.0},
        {"PhysicalRAM", -1.0},
        {"LogicalRAM", -1.0},
        {"ProcessorCount", int32_t(1)},
        {"ProcessorCount(1)", int32_t(0)},
        {"ProcessorCount(2)", int32_t(0)},
        {"CPUSpeed", -1.0},
        {"HostName", NullAnswer()},
        {"OSVersionString", Ascii("Mac OS X 0")},
        {"isLeopard", false},
        {"MacSerialNumber", NullAnswer()},
        {"MACAddressString", NullAnswer()},
        {"MachineID", Ascii("F681C6ED7158787DEFD4C49ADB60809B")},
    });
}

}  // namespace
