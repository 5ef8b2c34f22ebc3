// A Mac mini (Macmini3,1) on Mac OS X 10.7 (11A511): its `ioreg -lw0` and its `sysctl` output
// (a `uname -v` line, then both forms), from the DarwinDumper report kept by
// dreamwhite/mammamia-marcello-vanilla-guides in acpi/original-acpi-and-ioregistryexplorer-from-macs/
// MacMini3.1.zip (commit 9949bec4997ed10ab77b478d65cb890963a6107c), files IORegDump/IOReg.txt and
// SystemInfo/Kernel-Info.txt, here tests/captures/macmini3-1_10.7_ioreg-lw0.txt and
// tests/captures/macmini3-1_10.7_sysctl.txt. What the captures show: the platform entry's serial
// number, UUID and model (as text data), the NVIDIA Ethernet controller below the primary
// interface en0, an AHCI disk with a serial number after a USB stick without one, one display
// on the GeForce 9400's first framebuffer, the console user, two processors at 2 GHz, 2 GB, and
// Darwin 11. Neither says a host name, a computer name or the free memory.
#include "tests/support/CaptureTest.h"

namespace {
using namespace testing_support;

class MacMini31CaptureTest : public CaptureTest {};

TEST_F(MacMini31CaptureTest, IoregAndSysctl) {
    LoadCaptures({"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"});
    ExpectAnswers({
        // ioreg line 30 "IOPlatformSerialNumber", 25 "IOPlatformUUID", 33 "model" = <"Macmini3,1">
        {"MacSerialNumber", UTF8("YM9034YS19X")},
        {"MacUUID", UTF8("3395359E-035A-5F2A-B9A2-3A8F467D37C8")},
        {"MacModel", Ascii("Macmini3,1")},
        // ioreg line 3010: en0 (id 0x100000279) is the primary interface; its parent NVEthernet
        // has line 2985 "IOMACAddress" = <0023df7f8ea4>.
        {"MACAddress", Raw(std::string("\x00\x23\xDF\x7F\x8E\xA4", 6))},
        {"MACAddressString", Ascii("00:23:DF:7F:8E:A4")},
        // ioreg line 2358: the first block-storage driver's parent (line 2354) names no serial;
        // the second's parent, the AHCI disk, has line 3128 "Serial Number"="081202FB1B00LGG9SHYF".
        {"HardDiscSerial", UTF8("081202FB1B00LGG9SHYF")},
        // sysctl lines 2, 5, 74 and 93 hw.ncpu 2 (the last wins), 97 hw.physicalcpu 2, 99 hw.logicalcpu 2
        {"ProcessorCount", int32_t(2)},
        {"ProcessorCount(1)", int32_t(2)},
        {"ProcessorCount(2)", int32_t(2)},
        {"ProcessorCount(-1)", int32_t(2)},
        {"_CPUCount", int32_t(2)},
        // sysctl lines 111-113 hw.cpufrequency(_min, _max) 2000000000, 108 hw.busfrequency 1064000000
        {"CPUSpeed", 2000000000.0},
        {"_CPUSpeedHz", 2000000000.0},
        {"BusSpeed", 1064000000.0},
        {"_BusSpeed", int32_t(1064000000)},
        {"_CurrentProcessorSpeed", int32_t(2000)},
        {"_MaximumProcessorSpeed", int32_t(2000)},
        {"_MinimumProcessorSpeed", int32_t(2000)},
        // sysctl lines 89 and 95 hw.memsize 2147483648 (line 76 hw.physmem is less); no vm_stat
        {"PhysicalRAM", 2147483648.0},
        {"LogicalRAM", 2147483648.0},
        {"AvailableRAM", -1.0},
        // ioreg line 12 IOConsoleUsers: "kCGSSessionUserNameKey"="svetlana" and
        // "kCGSessionLongUserNameKey" printed in Mac Roman as E5 CA then "Svetlana": U+00C2 U+00A0.
        {"ShortUsername", UTF8("svetlana")},
        {"UserName", UTF8("\xC3\x82\xC2\xA0Svetlana")},
        {"HostName", NullAnswer()},
        {"ComputerName", NullAnswer()},
        // ioreg line 5 "OS Build Version" = "11A511", the builds table's 10.7 (bug-fix number 0,
        // stated now: sysctl line 1 and ioreg line 3, Darwin 11.0.0, give 10.7 alone)
        {"OSVersionString", Ascii("Mac OS X 10.7")},
        {"MacMajorVersion", int32_t(10)},
        {"MacMinorVersion", int32_t(7)},
        {"MacBugFixVersion", int32_t(0)},
        {"isLeopard", true},
        {"isSnowLeopard", true},
        {"isLion", true},
        {"isMountainLion", false},
        {"isMavericks", false},
        {"isSyrah", false},
        // sysctl line 101 "hw.cputype: 7": an Intel processor, no PowerPC name
        {"CPUBrandString", NullAnswer()},
        {"_GetCPUName", NullAnswer()},
        // ioreg line 3498 "IOFBMemorySize" = 268435456 on the framebuffer whose display0 (line
        // 3654) has AppleDisplay below it; the second framebuffer has no display.
        {"MacVRAMSize", int64_t(268435456)},
        {"MacHasHardwareAcceleratedCoreImage", false},
        {"SystemFont", NullAnswer()},
        // MD5 of "SysInfTQX" "081202FB1B00LGG9SHYF" "YM9034YS19X" "Macmini3,1", computed apart
        {"MachineID", Ascii("0E7953E195CD31562E0673F945D2B6E7")},
    });
}

}  // namespace
