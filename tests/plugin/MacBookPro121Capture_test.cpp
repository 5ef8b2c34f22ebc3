// A MacBook Pro (MacBookPro12,1)'s platform entry alone, `ioreg -rd1 -c IOPlatformExpertDevice`,
// kept by glpi-project/glpi-agent as resources/macos/ioreg/IOPlatformExpertDevice-2 (commit
// 77f7cdda24aa6d14ba8800f6bb71a18b98f4526d), here
// tests/captures/macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt. What the capture shows:
// the serial number, UUID and model, and nothing else; the system is not shown.
#include "tests/support/CaptureTest.h"

namespace {
using namespace testing_support;

class MacBookPro121CaptureTest : public CaptureTest {};

TEST_F(MacBookPro121CaptureTest, PlatformEntryAlone) {
    LoadCaptures({"macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt"});
    EXPECT_TRUE(warnings_.empty());
    ExpectAnswers({
        // line 16 "IOPlatformSerialNumber", 15 "IOPlatformUUID", 19 "model" = <"MacBookPro12,1">
        {"MacSerialNumber", UTF8("C02QM3FSFVH8")},
        {"MacUUID", UTF8("CE3A2773-AF9E-515B-918B-5EE5C09372D7")},
        {"MacModel", Ascii("MacBookPro12,1")},
        {"MACAddress", NullAnswer()},
        {"MACAddressString", NullAnswer()},
        {"HardDiscSerial", NullAnswer()},
        {"ProcessorCount", int32_t(1)},
        {"ProcessorCount(1)", int32_t(0)},
        {"ProcessorCount(2)", int32_t(0)},
        {"CPUSpeed", -1.0},
        {"BusSpeed", -1.0},
        {"PhysicalRAM", -1.0},
        {"UserName", NullAnswer()},
        {"ShortUsername", NullAnswer()},
        {"HostName", NullAnswer()},
        // No kernel version in the capture: the version queries fail.
        {"OSVersionString", Ascii("Mac OS X 0")},
        {"isLeopard", false},
        {"MacVRAMSize", int64_t(0)},
        // MD5 of "SysInfTQX" "C02QM3FSFVH8" "MacBookPro12,1", computed apart
        {"MachineID", Ascii("8823367B82396EB519E439768732EA8E")},
    });
}

}  // namespace
