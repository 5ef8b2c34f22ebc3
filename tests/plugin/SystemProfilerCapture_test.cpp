// Real Macs' System Reports through the built plugin, one table each, every value read by hand
// out of the report (its line in a comment), the failed ones included:
// - tests/captures/powermac11-2_10.5.8_system_profiler.txt: a Power Mac G5 (PowerMac11,2,
//   PowerPC) on Mac OS X 10.5.8, `system_profiler` text at full detail, kept by
//   fusioninventory/fusioninventory-agent in resources/macos/system_profiler/10.5-powerpc (commit
//   b839fd5d82774564432d4fe35aab6f05947507f9);
// - tests/captures/macmini3-1_10.7_system_profiler-mini.txt: the Mac mini of the ioreg and sysctl
//   captures, at -detailLevel mini (no serial numbers, UUID or user), from the DarwinDumper report
//   in dreamwhite/mammamia-marcello-vanilla-guides' MacMini3.1.zip (commit
//   9949bec4997ed10ab77b478d65cb890963a6107c), SystemInfo/System-Profiler.txt;
// - tests/captures/macbookair10-1_11.2.3_system_profiler_anonymised.txt: an Apple-silicon MacBook
//   Air on macOS 11.2.3, kept by glpi-project/glpi-agent in
//   resources/macos/system_profiler/11.0-apple-M1 (commit 77f7cdda24aa6d14ba8800f6bb71a18b98f4526d);
//   its serial number and UUID were made up before it was published;
// - tests/captures/macbookpro8-3_10.6.6_system_profiler.spx: the MacBook Pro 8,3 of the ioreg -l
//   capture, the .spx file System Profiler saved at full detail, from the same repository's
//   MacBookPro83.zip, inner MacBookPro8,3/MacBookPro8_3-SP.zip, MacBook Pro.spx, cut down: the
//   installed frameworks and the logs (SPFrameworksDataType, SPLogsDataType) are left out, the
//   other data types kept line for line, so every line named here is the report's own.
// Each MachineID is pinned against an MD5 computed apart (python's hashlib) of "SysInfTQX" and
// the pieces named.
#include <set>

#include "tests/support/CaptureTest.h"

namespace {
using namespace testing_support;

class SystemProfilerCaptureTest : public CaptureTest {};

// What no System Report states, for any Mac.
const std::vector<ExpectedAnswer> kNeverStated = {
    // The report's "VRAM (Total)" is the graphics card's memory, not the framebuffer's.
    {"MacVRAMSize", int64_t(0)},
    {"MacHasHardwareAcceleratedCoreImage", false},
    {"SystemFont", NullAnswer()},
    {"HostName", NullAnswer()},
    {"AvailableRAM", -1.0},
    // No processor type code, so no PowerPC name.
    {"CPUBrandString", NullAnswer()},
    {"_GetCPUName", NullAnswer()},
    // Only the nominal clock: the processor services' speeds are not stated.
    {"_CurrentProcessorSpeed", int32_t(0)},
    {"_MaximumProcessorSpeed", int32_t(0)},
    {"_MinimumProcessorSpeed", int32_t(0)},
};

TEST_F(SystemProfilerCaptureTest, PowerMacG5) {
    LoadCaptures({"powermac11-2_10.5.8_system_profiler.txt"});
    EXPECT_EQ(warnings_, std::vector<std::string>{});
    ExpectAnswers(kNeverStated);
    ExpectAnswers({
        {"MacModel", Ascii("PowerMac11,2")},                                // line 6
        {"MacSerialNumber", UTF8("CK54202SR6V")},                            // line 14
        {"MacUUID", UTF8("00000000-0000-1000-8000-00145161EF08")},           // line 15
        {"CPUSpeed", 2300000000.0},                                          // line 8 "2.3 GHz"
        {"_CPUSpeedHz", 2300000000.0},
        {"BusSpeed", 1150000000.0},                                          // line 12 "1.15 GHz"
        {"_BusSpeed", int32_t(1150000000)},
        // line 9 "Number Of CPUs: 2" and line 7 "PowerPC G5 (1.1)": one thread a core
        {"ProcessorCount", int32_t(2)},
        {"ProcessorCount(1)", int32_t(2)},
        {"ProcessorCount(2)", int32_t(2)},
        {"_CPUCount", int32_t(2)},
        {"PhysicalRAM", 2147483648.0},                                       // line 11 "2 GB"
        {"LogicalRAM", 2147483648.0},
        {"ShortUsername", UTF8("fusioninventory")},                          // line 117
        {"UserName", UTF8("fusioninventory")},
        {"ComputerName", UTF8("g5")},                                        // line 116
        {"OSVersionString", Ascii("Mac OS X 10.5.8")},                       // line 112
        {"MacMajorVersion", int32_t(10)},
        {"MacMinorVersion", int32_t(5)},
        {"MacBugFixVersion", int32_t(8)},
        {"isLeopard", true},
        {"isSnowLeopard", false},
        // line 70, under the service whose BSD Device Name is en0 (line 36)
        {"MACAddress", Raw(std::string("\x00\x14\x51\x61\xEF\x08", 6))},
        {"MACAddressString", Ascii("00:14:51:61:EF:08")},
        // line 474, disk0 (line 477); the optical drive (line 128) has no disk and comes after
        {"HardDiscSerial", UTF8("B623KFXH")},
        // "B623KFXH" "CK54202SR6V" "PowerMac11,2", no processor name
        {"MachineID", Ascii("388262FF3165354EBB7E0691BF156E13")},
    });
}

TEST_F(SystemProfilerCaptureTest, MacMiniAtMiniDetail) {
    LoadCaptures({"macmini3-1_10.7_system_profiler-mini.txt"});
    EXPECT_EQ(warnings_, std::vector<std::string>{});
    ExpectAnswers(kNeverStated);
    ExpectAnswers({
        {"MacModel", Ascii("Macmini3,1")},  // line 122
        // No serial number or UUID at this detail.
        {"MacSerialNumber", NullAnswer()},
        {"MacUUID", NullAnswer()},
        {"CPUSpeed", 2000000000.0},  // line 124 "2 GHz"
        {"BusSpeed", 1070000000.0},  // line 129 "1,07 GHz", as printed
        {"_BusSpeed", int32_t(1070000000)},
        // line 126: two cores; nothing says how many threads each runs
        {"ProcessorCount(1)", int32_t(2)},
        {"ProcessorCount(2)", int32_t(0)},
        {"ProcessorCount", int32_t(1)},
        {"_CPUCount", int32_t(0)},
        {"PhysicalRAM", 2147483648.0},  // line 128
        {"LogicalRAM", 2147483648.0},
        {"ShortUsername", NullAnswer()},
        {"UserName", NullAnswer()},
        {"ComputerName", NullAnswer()},
        {"OSVersionString", Ascii("Mac OS X 10.7")},  // line 776 "Mac OS X 10.7 (11A511)"
        {"MacBugFixVersion", int32_t(0)},
        {"isLion", true},
        {"isMountainLion", false},
        // en0 (line 171) shows no address; only en1's (line 919) is given
        {"MACAddress", NullAnswer()},
        {"MACAddressString", NullAnswer()},
        // disk0 (line 737) is shown without its serial, so the USB stick's (line 814) cannot stand in
        {"HardDiscSerial", NullAnswer()},
        {"MachineID", Ascii("7EF1738F4D6486CBCEF9B781BFF41B12")},  // "Macmini3,1" alone
    });
}

TEST_F(SystemProfilerCaptureTest, AppleSiliconMacBookAir) {
    LoadCaptures({"macbookair10-1_11.2.3_system_profiler_anonymised.txt"});
    EXPECT_EQ(warnings_, std::vector<std::string>{});
    ExpectAnswers(kNeverStated);
    ExpectAnswers({
        {"MacModel", Ascii("MacBookAir10,1")},                       // line 6
        {"MacSerialNumber", UTF8("E9O1Q6W5FAKE")},                    // line 11
        {"MacUUID", UTF8("2B05150B-FA33-45BD-90F0-3369BF908E3E")},   // line 12
        // line 7 "Chip: Apple M1": no processor speed, no bus speed
        {"CPUSpeed", -1.0},
        {"_CPUSpeedHz", -1.0},
        {"BusSpeed", -1.0},
        {"_BusSpeed", int32_t(-1)},
        // line 8 "8 (4 performance and 4 efficiency)"; threads not stated
        {"ProcessorCount(1)", int32_t(8)},
        {"ProcessorCount(2)", int32_t(0)},
        {"ProcessorCount", int32_t(1)},
        // line 9 "16 GB": 2^34 bytes, too many for the 32-bit byte counts
        {"PhysicalRAM", 17179869184.0},
        {"LogicalRAM", -1.0},
        {"ShortUsername", UTF8("root")},                  // line 80
        {"UserName", UTF8("System Administrator")},
        {"ComputerName", UTF8("MacBook Air de test")},    // line 79
        {"OSVersionString", Ascii("Mac OS X 11.2.3")},    // line 75 "macOS 11.2.3 (20D91)"
        {"MacMajorVersion", int32_t(11)},
        {"MacMinorVersion", int32_t(2)},
        {"MacBugFixVersion", int32_t(3)},
        {"isSyrah", true},
        // no network section, no storage bus section
        {"MACAddress", NullAnswer()},
        {"HardDiscSerial", NullAnswer()},
        {"MachineID", Ascii("029EDA63E4164087376B26001D9D2F87")},  // "E9O1Q6W5FAKE" "MacBookAir10,1"
    });
}

TEST_F(SystemProfilerCaptureTest, MacBookPro83InXml) {
    LoadCaptures({"macbookpro8-3_10.6.6_system_profiler.spx"});
    EXPECT_EQ(warnings_, std::vector<std::string>{});
    ExpectAnswers(kNeverStated);
    ExpectAnswers({
        {"MacModel", Ascii("MacBookPro8,3")},                       // line 33 machine_model
        {"MacSerialNumber", UTF8("C02F917PDF93")},                   // line 45 serial_number
        {"MacUUID", UTF8("9A663E71-C20A-5B7C-AABD-82245D909FED")},  // line 43 platform_UUID
        {"CPUSpeed", 2300000000.0},                                  // line 27 "2.3 GHz"
        // no bus_speed among the hardware item's keys (the one at line 90 describes the key)
        {"BusSpeed", -1.0},
        // line 37 number_processors 4: cores; threads not stated
        {"ProcessorCount(1)", int32_t(4)},
        {"ProcessorCount(2)", int32_t(0)},
        {"ProcessorCount", int32_t(1)},
        {"PhysicalRAM", 8589934592.0},  // line 41 "8 GB"
        {"LogicalRAM", -1.0},
        {"ShortUsername", UTF8("mattlth_i7")},      // line 632 "Matthew Hepworth (mattlth_i7)"
        {"UserName", UTF8("Matthew Hepworth")},
        {"ComputerName", UTF8("Mattlth_i7")},       // line 624 local_host_name
        {"OSVersionString", Ascii("Mac OS X 10.6.6")},  // line 626
        {"MacBugFixVersion", int32_t(6)},
        {"isSnowLeopard", true},
        {"isLion", false},
        // line 300, in the service whose interface is en0 (line 331)
        {"MACAddress", Raw(std::string("\xC8\x2A\x14\x03\x3A\xEF", 6))},
        // line 4771, disk0 (line 4763), blanks kept; disk1 (line 3605) shows no serial
        {"HardDiscSerial", UTF8("        11OS108STLOZ")},
        // "        11OS108STLOZ" "C02F917PDF93" "MacBookPro8,3"
        {"MachineID", Ascii("A7FEEEFCEF56DD73E87DCF777FE03A0B")},
    });
}

// The MacBook Pro's ioreg with its report: the registry is the ioreg's alone (its dump is cut
// before any disk's serial, and the report's disk does not stand in), the version is the same
// 10.6.6 (the ioreg's build gives it, the report states it), the report adds the computer name,
// and it fills what the ioreg does not state at all: the memory, the cores and the processor clock.
TEST_F(SystemProfilerCaptureTest, TheMacBookProReportBesideItsIoreg) {
    LoadCaptures({"macbookpro8-3_10.6.6_ioreg-l.txt"});
    const auto ioreg = AnswerAll();
    const std::set<std::string> added = {
        "ComputerName as string", "PhysicalRAM as double", "CPUSpeed as double", "_CPUSpeedHz as double", "ProcessorCount(1)"};
    for (const auto& order : {std::vector<std::string>{"macbookpro8-3_10.6.6_ioreg-l.txt",
                                                       "macbookpro8-3_10.6.6_system_profiler.spx"},
                              std::vector<std::string>{"macbookpro8-3_10.6.6_system_profiler.spx",
                                                       "macbookpro8-3_10.6.6_ioreg-l.txt"}}) {
        SCOPED_TRACE(order.front());
        LoadCaptures(order);
        auto both = AnswerAll();
        ASSERT_EQ(both.size(), ioreg.size());
        std::set<std::string> differing;
        for (size_t i = 0; i < both.size(); ++i)
            if (!(both[i].second == ioreg[i].second)) differing.insert(both[i].first);
        EXPECT_EQ(differing, added);
        ExpectAnswers({
            {"HardDiscSerial", NullAnswer()},
            {"OSVersionString", Ascii("Mac OS X 10.6.6")},
            {"MacBugFixVersion", int32_t(6)},
            {"ComputerName", UTF8("Mattlth_i7")},
            {"PhysicalRAM", 8589934592.0},
            {"CPUSpeed", 2300000000.0},
            {"_CPUSpeedHz", 2300000000.0},
            {"ProcessorCount(1)", int32_t(4)},
            {"MachineID", Ascii("B4AF400EA5C9ED951446B0552C779219")},
        });
    }
}

// The report alone gives the same model, serial and primary address as the ioreg; it also gives
// a disk serial, which the cut ioreg does not reach, so its MachineID differs from the ioreg's.
TEST_F(SystemProfilerCaptureTest, TheMacBookProReportAloneAgainstItsIoreg) {
    const char* calls[] = {"MacModel", "MacSerialNumber", "MacUUID", "MACAddressString",
                           "UserName", "HardDiscSerial", "MachineID"};
    LoadCaptures({"macbookpro8-3_10.6.6_ioreg-l.txt"});
    std::vector<host::Value> fromIoreg;
    for (const char* call : calls) fromIoreg.push_back(Eval(call));
    LoadCaptures({"macbookpro8-3_10.6.6_system_profiler.spx"});
    std::vector<std::string> differing;
    for (size_t i = 0; i < std::size(calls); ++i)
        if (!(Eval(calls[i]) == fromIoreg[i])) differing.push_back(calls[i]);
    EXPECT_EQ(differing, (std::vector<std::string>{"HardDiscSerial", "MachineID"}));
}

// The Mac mini's own ioreg and sysctl with its report: the report says nothing they do not
// already say exactly (its version is 10.7 too, and at this detail it names no one), so every
// answer is theirs.
TEST_F(SystemProfilerCaptureTest, TheMacMiniReportAddsNothingToItsIoregAndSysctl) {
    LoadCaptures({"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"});
    const auto exact = AnswerAll();
    for (const auto& order : {std::vector<std::string>{"macmini3-1_10.7_ioreg-lw0.txt",
                                                       "macmini3-1_10.7_sysctl.txt",
                                                       "macmini3-1_10.7_system_profiler-mini.txt"},
                              std::vector<std::string>{"macmini3-1_10.7_system_profiler-mini.txt",
                                                       "macmini3-1_10.7_ioreg-lw0.txt",
                                                       "macmini3-1_10.7_sysctl.txt"}}) {
        SCOPED_TRACE(order.front());
        LoadCaptures(order);
        EXPECT_EQ(AnswerAll(), exact);
    }
}

// The report alone against the ioreg and sysctl of the same Mac mini: the same model, memory,
// cores and processor clock. It differs where it rounds or hides: the bus clock is printed as
// "1,07 GHz" where sysctl says 1064000000 Hz, and at mini detail en0 shows no address, so there
// is no primary interface (the ioreg's is 00:23:DF:7F:8E:A4).
TEST_F(SystemProfilerCaptureTest, TheMacMiniReportAloneAgainstItsIoregAndSysctl) {
    const char* calls[] = {"MacModel", "PhysicalRAM", "LogicalRAM", "ProcessorCount(1)", "CPUSpeed",
                           "_CPUSpeedHz", "BusSpeed", "MACAddressString", "OSVersionString"};
    LoadCaptures({"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"});
    std::vector<host::Value> exact;
    for (const char* call : calls) exact.push_back(Eval(call));
    LoadCaptures({"macmini3-1_10.7_system_profiler-mini.txt"});
    std::vector<std::string> differing;
    for (size_t i = 0; i < std::size(calls); ++i)
        if (!(Eval(calls[i]) == exact[i])) differing.push_back(calls[i]);
    EXPECT_EQ(differing, (std::vector<std::string>{"BusSpeed", "MACAddressString"}));
    EXPECT_EQ(exact[6], host::Value(1064000000.0));
    EXPECT_EQ(Eval("BusSpeed"), host::Value(1070000000.0));
}

}  // namespace
