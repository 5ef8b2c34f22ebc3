// sysctl output as facts, on lines cut verbatim from the captures (tests/captures/) and on small
// variations of them: both forms, the memory, clock, version and processor-type mappings, which
// source of the version wins, and the warnings of lines that cannot be read.
#include "macos/sources/described/formats/SysctlText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "macos/sources/described/formats/MachineFile.h"
#include "tests/support/Captures.h"
#include "tests/support/ExpectedMachine.h"

namespace {
using namespace macos::described;

std::string Capture(const std::string& name) { return testing_support::CaptureText(name); }

// Gives the text that WriteMachineFile's output is compared with, so a case can write its facts in
// any layout.
std::string Expected(const char* machineFile) { return testing_support::ExpectedMachine(machineFile); }

// Each case goes through ReadSysctl alone and checks the complete machine, so a fact that appears
// without being expected fails just as a missing one does.
TEST(SysctlTextTest, Mappings) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // a machine file
        // Which line the version was taken from; None when the text holds no line that gives one.
        VersionOrigin origin;
    };
    // Some values sit at the edge of 32 bits. 2660000000 is past the signed limit of 2147483647
    // but fits unsigned, so pclk keeps it; 5000000000 is past 4294967295, so only the megahertz
    // remain. Megahertz are rounded, 1416666666 giving 1417, and megabytes are units of 1048576,
    // so 34359738368 gives 32768. A size of 524288 is less than one megabyte and has no ramm.
    // Darwin 8 to 19 are 10.4 to 10.15, the major number less 4; Darwin 20 is 11 and Darwin 23 is
    // 14, the number less 9.
    const Case cases[] = {
        {"processor counts in both forms, the later line winning",
         "hw.ncpu = 1\nhw.ncpu: 2\nhw.physicalcpu: 2\nhw.logicalcpu: 4\n",
         R"({"sysctl": {"hw.ncpu": 2, "hw.physicalcpu": 2, "hw.logicalcpu": 4}, "mpProcessors": 2})",
         VersionOrigin::None},
        {"the clocks of the Mac mini",
         "hw.busfrequency = 1064000000\nhw.cpufrequency: 2000000000\nhw.cpufrequency_min: 2000000000\n"
         "hw.cpufrequency_max: 2000000000\n",
         R"({"gestalt": {"bclm": 1064, "bclk": 1064000000, "mclk": 2000, "pclk": 2000000000},
             "currentProcessorMHz": 2000, "maximumProcessorMHz": 2000, "minimumProcessorMHz": 2000})",
         VersionOrigin::None},
        {"a clock of 2.66 GHz keeps its 32 bits in the hertz answer",
         "hw.cpufrequency: 2660000000\n",
         R"({"gestalt": {"mclk": 2660, "pclk": 2660000000}, "currentProcessorMHz": 2660})", VersionOrigin::None},
        {"a clock past 32 bits has megahertz only",
         "hw.busfrequency: 5000000000\n", R"({"gestalt": {"bclm": 5000}})", VersionOrigin::None},
        {"hw.memsize wins over the smaller hw.physmem",
         "hw.physmem = 1879048192\nhw.memsize = 2147483648\n",
         R"({"gestalt": {"ramm": 2048, "ram ": 2147483648, "lram": 2147483648}})", VersionOrigin::None},
        {"hw.physmem stands in without hw.memsize",
         "hw.physmem: 536870912\n",
         R"({"gestalt": {"ramm": 512, "ram ": 536870912, "lram": 536870912}})", VersionOrigin::None},
        {"memory past 32 bits in megabytes only",
         "hw.memsize: 34359738368\n", R"({"gestalt": {"ramm": 32768}})", VersionOrigin::None},
        {"the host name", "kern.hostname: akasurde-mac\n", R"({"hostName": "akasurde-mac"})", VersionOrigin::None},
        {"an empty host name", "kern.hostname:\n", R"({"hostName": ""})", VersionOrigin::None},
        {"the product version over the compatibility one",
         "kern.osproductversioncompat: 10.16\nkern.osproductversion: 14.4.1\n",
         R"({"gestalt": {"sys1": 14, "sys2": 4, "sys3": 1}})", VersionOrigin::ProductVersion},
        {"the product version over the kernel release, whatever the order",
         "kern.osproductversion: 10.6.8\nkern.osrelease: 10.8.0\n",
         R"({"gestalt": {"sys1": 10, "sys2": 6, "sys3": 8, "sysv": 4200}})", VersionOrigin::ProductVersion},
        {"the kernel release without a product version",
         "kern.osrelease: 23.4.0\n", R"({"gestalt": {"sys1": 14, "sys2": 0, "sys3": 0}})",
         VersionOrigin::KernelRelease},
        {"Darwin 8 is 10.4", "kern.osrelease = 8.11.1\n",
         R"({"gestalt": {"sys1": 10, "sys2": 4, "sys3": 0, "sysv": 4160}})", VersionOrigin::KernelRelease},
        {"Darwin 19 is 10.15, whose BCD digit stops at 9", "kern.osrelease: 19.6.0\n",
         R"({"gestalt": {"sys1": 10, "sys2": 15, "sys3": 0, "sysv": 4240}})", VersionOrigin::KernelRelease},
        {"Darwin 20 is 11", "kern.osrelease: 20.1.0\n", R"({"gestalt": {"sys1": 11, "sys2": 0, "sys3": 0}})",
         VersionOrigin::KernelRelease},
        {"a uname -v line alone gives the Darwin version",
         "Darwin Kernel Version 11.0.0: Sat Jun 18 12:56:35 PDT 2011; root:xnu-1699.22.73~1/RELEASE_X86_64\n"
         "hw.ncpu = 2\n",
         R"({"gestalt": {"sys1": 10, "sys2": 7, "sys3": 0, "sysv": 4208},
             "sysctl": {"hw.ncpu": 2}, "mpProcessors": 2})",
         VersionOrigin::DarwinMajor},
        {"the kernel release over a uname -v line",
         "Darwin Kernel Version 11.0.0: Sat Jun 18 12:56:35 PDT 2011\nkern.osrelease: 12.0.0\n",
         R"({"gestalt": {"sys1": 10, "sys2": 8, "sys3": 0, "sysv": 4224}})", VersionOrigin::KernelRelease},
        {"a G4 by its PowerPC subtype", "hw.cputype: 18\nhw.cpusubtype: 10\n",
         R"({"gestalt": {"cput": 268}})", VersionOrigin::None},
        {"a G5, the order of the lines aside", "hw.cpusubtype: 100\nhw.cputype: 18\n",
         R"({"gestalt": {"cput": 313}})", VersionOrigin::None},
        {"a PowerPC subtype with no code", "hw.cputype: 18\nhw.cpusubtype: 2\n", "{}", VersionOrigin::None},
        {"an Intel processor has no type code", "hw.cputype: 7\nhw.cpusubtype: 4\n", "{}", VersionOrigin::None},
        {"names that map to nothing", "machdep.cpu.brand_string: Intel(R) Core(TM)2 Duo CPU\nhw.pagesize: 4096\n",
         "{}", VersionOrigin::None},
        {"a clock that is not round, to the nearest megahertz everywhere",
         "hw.cpufrequency: 1416666666\nhw.cpufrequency_max: 1416666666\nhw.cpufrequency_min: 1416666666\n",
         R"({"gestalt": {"mclk": 1417, "pclk": 1416666666}, "currentProcessorMHz": 1417,
             "maximumProcessorMHz": 1417, "minimumProcessorMHz": 1417})", VersionOrigin::None},
        {"memory below a megabyte in bytes only", "hw.memsize: 524288\n",
         R"({"gestalt": {"ram ": 524288, "lram": 524288}})", VersionOrigin::None},
        {"CRLF line ends", "hw.ncpu: 2\r\nkern.hostname: mini\r\n",
         R"({"sysctl": {"hw.ncpu": 2}, "mpProcessors": 2, "hostName": "mini"})", VersionOrigin::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported read = ReadSysctl(c.text);
        EXPECT_FALSE(read.error);
        // The message after << is built only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(read.warnings.empty()) << read.warnings.front().message;
        EXPECT_EQ(WriteMachineFile(read.machine), Expected(c.expected));
        // Checked beside the facts because two sources can give the same numbers: the origin tells
        // which line won, whatever the order of the lines.
        EXPECT_EQ(read.versionOrigin, c.origin);
    }
}

TEST(SysctlTextTest, UnreadableLinesAreWarnings) {
    // Readable lines stand first and last, to show that the reader carries on after each bad one.
    // The empty fourth line brings no warning but is counted, so the bad lines are 2, 3, 5 and 6.
    const std::string text =
        "hw.ncpu: 2\n"
        "this is no sysctl line\n"
        "hw.memsize: lots\n"
        "\n"
        "hw.physicalcpu: -\n"
        "kern.osproductversion: fourteen\n"
        "hw.logicalcpu: 2\n";
    Imported read = ReadSysctl(text);
    // Ends the test on any other count, since the checks below index the list up to 3.
    ASSERT_EQ(read.warnings.size(), 4u);
    EXPECT_EQ(read.warnings[0].line, 2u);
    EXPECT_EQ(read.warnings[0].message, "not a sysctl line, skipped");
    EXPECT_EQ(read.warnings[1].line, 3u);
    EXPECT_EQ(read.warnings[1].message, "hw.memsize: \"lots\" cannot be read, skipped");
    // One warning for a line, however many rows read it.
    EXPECT_EQ(read.warnings[2].line, 5u);
    EXPECT_EQ(read.warnings[3].line, 6u);
    // Only the two good counts survive. A value that cannot be read leaves its fact out altogether
    // and does not turn into 0.
    EXPECT_EQ(WriteMachineFile(read.machine),
              Expected(R"({"sysctl": {"hw.ncpu": 2, "hw.logicalcpu": 2}, "mpProcessors": 2})"));
}

// Every PowerPC subtype sysctl prints, as the processor type code Gestalt answers.
TEST(SysctlTextTest, EveryPowerPCSubtype) {
    struct Case {
        const char* name;
        // The number after hw.cpusubtype, written in decimal as sysctl prints it.
        int subtype;
        int code;
    };
    // The codes follow no fixed distance from the subtypes: 4 gives 0x106 but 6 gives 0x104, and
    // 100 gives 0x139. Each pair therefore has to be listed, and a new one cannot be worked out
    // from its neighbours.
    const Case cases[] = {
        {"601", 1, 0x101},  {"603", 3, 0x103},   {"603e", 4, 0x106},    {"603ev", 5, 0x107},
        {"604", 6, 0x104},  {"604e", 7, 0x109},  {"750 (G3)", 9, 0x108}, {"7400 (G4)", 10, 0x10C},
        {"7450 (G4)", 11, 0x110}, {"970 (G5)", 100, 0x139},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The subtype counts only together with processor type 18; the mappings above show type 7
        // giving no code.
        Imported read = ReadSysctl("hw.cputype: 18\nhw.cpusubtype: " + std::to_string(c.subtype) + "\n");
        EXPECT_TRUE(read.warnings.empty());
        // The code is written in decimal because a machine file is JSON, which has no hexadecimal
        // numbers: 0x10C becomes 268.
        EXPECT_EQ(WriteMachineFile(read.machine),
                  Expected(("{\"gestalt\": {\"cput\": " + std::to_string(c.code) + "}}").c_str()));
    }
}

// A count, a clock or a size of 0 or less is no answer: the line is a warning (one, however many
// rows read its name) and its facts stay failed.
TEST(SysctlTextTest, CountsClocksAndSizesOfZeroOrLessAreWarnings) {
    // Every count, clock and size name the reader maps is tried with 0 or a negative number, since
    // each has its own row that must refuse it.
    const char* const lines[] = {
        "hw.ncpu: -5",          "hw.ncpu: 0",           "hw.physicalcpu: 0",
        "hw.logicalcpu: -1",    "hw.cpufrequency: 0",   "hw.cpufrequency_max: 0",
        "hw.cpufrequency_min: 0", "hw.busfrequency: 0", "hw.memsize: 0",
        "hw.physmem: 0",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        Imported read = ReadSysctl(std::string("kern.hostname: mini\n") + line + "\n");
        // A name such as hw.cpufrequency feeds mclk, pclk and currentProcessorMHz, so a warning
        // for each use would give three here instead of one.
        ASSERT_EQ(read.warnings.size(), 1u);
        EXPECT_EQ(read.warnings[0].line, 2u);
        EXPECT_NE(read.warnings[0].message.find("cannot be read"), std::string::npos);
        EXPECT_EQ(WriteMachineFile(read.machine), Expected(R"({"hostName": "mini"})"));
    }
}

// A product version of four parts is no version Gestalt can answer: a warning, and the version
// stays unknown.
TEST(SysctlTextTest, AVersionOfFourPartsIsAWarning) {
    Imported read = ReadSysctl("kern.osproductversion: 10.6.6.1\n");
    // The fourth part makes the whole value unreadable. Cutting it to 10.6.6 would pass a guess
    // off as a fact, so neither version selectors nor an origin may result.
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0].line, 1u);
    EXPECT_EQ(read.versionOrigin, VersionOrigin::None);
    // A machine file without facts is the empty object and a line end.
    EXPECT_EQ(WriteMachineFile(read.machine), "{}\n");
}

// The Mac mini's whole file: a uname -v line (line 1), then both forms.
TEST(SysctlTextTest, MacMiniCapture) {
    // Real output, unlike the short texts above, holds many names the reader has no use for; they
    // must pass without a warning.
    Imported read = ReadSysctl(Capture("macmini3-1_10.7_sysctl.txt"));
    EXPECT_TRUE(read.warnings.empty());
    // DarwinMajor is the weakest source, so this also shows that no product version or kernel
    // release line was read from the capture. Darwin 11 gives 10.7, and sys3 is 0 because the
    // kernel's number does not tell the bug-fix release.
    EXPECT_EQ(read.versionOrigin, VersionOrigin::DarwinMajor);
    // line 1 Darwin 11.0.0; lines 93, 97 and 99 the counts (as 2, 7 and 9); 111-113 the
    // processor clock (as 15-17); 108 the bus clock; 95 hw.memsize (76 hw.physmem is less); 73
    // hw.model as the platform expert device's model.
    EXPECT_EQ(WriteMachineFile(read.machine),
              Expected(R"json({"gestalt": {"sys1": 10, "sys2": 7, "sys3": 0, "sysv": 4208,
                                       "ramm": 2048, "ram ": 2147483648, "lram": 2147483648,
                                       "mclk": 2000, "pclk": 2000000000, "bclm": 1064, "bclk": 1064000000},
                           "sysctl": {"hw.ncpu": 2, "hw.physicalcpu": 2, "hw.logicalcpu": 2},
                           "mpProcessors": 2, "currentProcessorMHz": 2000, "maximumProcessorMHz": 2000,
                           "minimumProcessorMHz": 2000,
                           "ioRegistry": {"entries": [
                               {"name": "IOPlatformExpertDevice (hw.model)",
                                "classes": ["IOPlatformExpertDevice", "IOService"],
                                "properties": {"model": {"data": "4d61636d696e69332c3100"}}}]}})json"));
}

// Recognition must be strict enough to leave other tools' output to their own readers, hence the
// ioreg and sw_vers cases.
TEST(SysctlTextTest, RecognisedByItsFirstLines) {
    struct Case {
        const char* name;
        const char* text;
        bool expected;
    };
    // A uname -v line may come first but proves nothing by itself: a sysctl line has to follow it.
    // Other prose in front is not skipped, and a name needs a dot, so "ncpu: 2" is refused though
    // its form is right.
    const Case cases[] = {
        {"colon form", "hw.ncpu: 10\n", true},
        {"equals form", "hw.machine = x86_64\n", true},
        {"a uname -v line first", "Darwin Kernel Version 11.0.0: Sat Jun 18\nhw.ncpu = 2\n", true},
        {"a uname -v line alone", "Darwin Kernel Version 11.0.0: Sat Jun 18\n", false},
        {"prose", "Hello.\nhw.ncpu: 2\n", false},
        {"a name without a dot", "ncpu: 2\n", false},
        {"ioreg", "+-o Root  <class IORegistryEntry, id 0x100000100, retain 12>\n", false},
        {"sw_vers", "ProductName:\tMac OS X\nProductVersion:\t10.6.6\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LooksLikeSysctl(c.text), c.expected);
    }
}

}  // namespace
