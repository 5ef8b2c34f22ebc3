// A MacBook Pro (MacBookPro8,3) on Mac OS X 10.6.6 (10J3210): its `ioreg -l` in the older form
// (numbers in hex, "model" as hex data, CRLF line ends), not complete: it ends inside a line.
// Kept by dreamwhite/mammamia-marcello-vanilla-guides in acpi/original-acpi-and-ioregistryexplorer-
// from-macs/MacBookPro83.zip (commit 9949bec4997ed10ab77b478d65cb890963a6107c), inner
// MacBookPro8_3-ioreg/ioreg.txt, here tests/captures/macbookpro8-3_10.6.6_ioreg-l.txt. What the
// capture shows: the platform entry, the Broadcom Ethernet controller below the primary
// interface, two displays whose framebuffers report 256 MB, the console user, Darwin 10 and the
// build 10J3210; the
// disks it reaches report no serial number, and nothing says the processors or the memory.
#include "tests/support/CaptureTest.h"

namespace {
using namespace testing_support;

class MacBookPro83CaptureTest : public CaptureTest {};

TEST_F(MacBookPro83CaptureTest, CutIoregLoadsWithAWarning) {
    LoadCaptures({"macbookpro8-3_10.6.6_ioreg-l.txt"});
    // The dump ends inside its last line, 7823 (no line end), a class line cut short; `ioreg -l`
    // also cut many long lines at the terminal's width, each a warning of its own.
    ASSERT_FALSE(warnings_.empty());
    EXPECT_NE(warnings_.back().find("macbookpro8-3_10.6.6_ioreg-l.txt:7823: "), std::string::npos) << warnings_.back();
    ExpectAnswers({
        // line 28 "IOPlatformSerialNumber", 24 "IOPlatformUUID", 31 "model" = <4d61...382c3300>
        {"MacSerialNumber", UTF8("C02F917PDF93")},
        {"MacUUID", UTF8("9A663E71-C20A-5B7C-AABD-82245D909FED")},
        {"MacModel", Ascii("MacBookPro8,3")},
        // line 5912 the primary interface; its parent has line 5884 "IOMACAddress" = <c82a14033aef>
        {"MACAddress", Raw(std::string("\xC8\x2A\x14\x03\x3A\xEF", 6))},
        {"MACAddressString", Ascii("C8:2A:14:03:3A:EF")},
        // lines 6553 and 6721: both block-storage drivers' parents (6549, 6717) name no serial
        {"HardDiscSerial", NullAnswer()},
        // No sysctl: every count and clock query fails.
        {"ProcessorCount", int32_t(1)},
        {"ProcessorCount(1)", int32_t(0)},
        {"ProcessorCount(2)", int32_t(0)},
        {"_CPUCount", int32_t(0)},
        {"CPUSpeed", -1.0},
        {"_CPUSpeedHz", -1.0},
        {"BusSpeed", -1.0},
        {"_BusSpeed", int32_t(-1)},
        {"_CurrentProcessorSpeed", int32_t(0)},
        {"PhysicalRAM", -1.0},
        {"LogicalRAM", -1.0},
        {"AvailableRAM", -1.0},
        // line 11 IOConsoleUsers: "mattlth_i7", "Matthew Hepworth"
        {"ShortUsername", UTF8("mattlth_i7")},
        {"UserName", UTF8("Matthew Hepworth")},
        {"HostName", NullAnswer()},
        {"ComputerName", NullAnswer()},
        // line 6 "OS Build Version" = "10J3210", the builds table's 10.6.6 (line 3's Darwin 10.7.1
        // alone would give 10.6 with no bug-fix number)
        {"OSVersionString", Ascii("Mac OS X 10.6.6")},
        {"MacMajorVersion", int32_t(10)},
        {"MacMinorVersion", int32_t(6)},
        {"MacBugFixVersion", int32_t(6)},
        {"isLeopard", true},
        {"isSnowLeopard", true},
        {"isLion", false},
        {"isSyrah", false},
        {"CPUBrandString", NullAnswer()},
        // lines 936 and 1141 "IOFBMemorySize" = 0x10000000, displays at 1080 and 1227
        {"MacVRAMSize", int64_t(268435456)},
        // MD5 of "SysInfTQX" "C02F917PDF93" "MacBookPro8,3", computed apart
        {"MachineID", Ascii("B4AF400EA5C9ED951446B0552C779219")},
    });
}

}  // namespace
