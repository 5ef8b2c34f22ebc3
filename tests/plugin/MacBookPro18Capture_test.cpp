// An Apple-silicon MacBook Pro (MacBookPro18,1) on macOS 14.4.1: its `sysctl -a`, kept by
// ansible/ansible as test/units/module_utils/facts/hardware/fixtures/sysctl_darwin.txt (commit
// c9ac477e53a99e95781f333eec3329a935c1bf95), here tests/captures/macbookpro18-1_14.4.1_sysctl-a.txt.
// What the capture shows: ten processors, 32 GiB, the host name and the product version, but no
// hw.cpufrequency or hw.busfrequency and no registry, so the clocks and every hardware identifier
// fail.
#include "tests/support/CaptureTest.h"

namespace {
using namespace testing_support;

class MacBookPro18CaptureTest : public CaptureTest {};

TEST_F(MacBookPro18CaptureTest, SysctlAlone) {
    LoadCaptures({"macbookpro18-1_14.4.1_sysctl-a.txt"});
    EXPECT_TRUE(warnings_.empty());
    ExpectAnswers({
        // No registry in the capture: no identifiers but the model, line 545
        // "hw.model: MacBookPro18,1".
        {"MacSerialNumber", NullAnswer()},
        {"MacUUID", NullAnswer()},
        {"MacModel", Ascii("MacBookPro18,1")},
        {"MACAddress", NullAnswer()},
        {"MACAddressString", NullAnswer()},
        {"HardDiscSerial", NullAnswer()},
        // line 1 "hw.ncpu: 10", line 76 "hw.physicalcpu: 10", line 78 "hw.logicalcpu: 10"
        {"ProcessorCount", int32_t(10)},
        {"ProcessorCount(1)", int32_t(10)},
        {"ProcessorCount(2)", int32_t(10)},
        {"ProcessorCount(3)", int32_t(10)},
        {"_CPUCount", int32_t(10)},
        // No clock anywhere in the capture.
        {"CPUSpeed", -1.0},
        {"_CPUSpeedHz", -1.0},
        {"BusSpeed", -1.0},
        {"_BusSpeed", int32_t(-1)},
        {"_CurrentProcessorSpeed", int32_t(0)},
        {"_MaximumProcessorSpeed", int32_t(0)},
        {"_MinimumProcessorSpeed", int32_t(0)},
        // line 3 "hw.memsize: 34359738368": 32768 MiB; too large for a 32-bit logical size.
        {"PhysicalRAM", 34359738368.0},
        {"LogicalRAM", -1.0},
        {"AvailableRAM", -1.0},
        // line 130 "kern.hostname: akasurde-mac"; no user or computer name.
        {"HostName", UTF8("akasurde-mac")},
        {"UserName", NullAnswer()},
        {"ShortUsername", NullAnswer()},
        {"ComputerName", NullAnswer()},
        // line 316 "kern.osproductversion: 14.4.1" (line 315's osproductversioncompat 10.16 is not it)
        {"OSVersionString", Ascii("Mac OS X 14.4.1")},
        {"MacMajorVersion", int32_t(14)},
        {"MacMinorVersion", int32_t(4)},
        {"MacBugFixVersion", int32_t(1)},
        {"isLeopard", true},
        {"isSnowLeopard", true},
        {"isLion", true},
        {"isMountainLion", true},
        {"isMavericks", true},
        {"isSyrah", true},
        // line 80 "hw.cputype: 16777228" is no PowerPC
        {"CPUBrandString", NullAnswer()},
        {"_GetCPUName", NullAnswer()},
        // MD5 of the prefix "SysInfTQX" and the model, computed apart from this code.
        {"MachineID", Ascii("7E8A113FBE5BF96C6A89FC019BAD3DE5")},
    });
}

}  // namespace
