// What a System Report states, mapped into the machine model: exact facts as stated, rounded
// figures at their printed precision, what it does not state left failed; the primary interface
// and the order of the drives as the registry would have them. Reports are given as small texts
// in the form system_profiler prints (the text reader's own tests are beside this one).
#include "macos/sources/described/formats/SystemReport/SystemReport.h"

#include <gtest/gtest.h>

#include "macos/sources/described/formats/MachineFile.h"
#include "tests/support/ExpectedMachine.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerText.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"

namespace {
using namespace macos::described;

std::string Overview(const std::string& fields) {
    return "Hardware:\n\n    Hardware Overview:\n\n" + fields;
}
std::string Software(const std::string& fields) {
    return "Software:\n\n    System Software Overview:\n\n" + fields;
}

// The facts outside the registry, as a machine file.
std::string FactsBesideTheRegistry(Imported imported) {
    imported.machine.ioRegistry.entries.clear();
    return WriteMachineFile(imported.machine);
}
std::string Expected(const char* machineFile) { return testing_support::ExpectedMachine(machineFile); }

const macos::plist::Node* Property(const macos::IORegistryEntryModel& entry, const char* key) {
    for (const auto& [name, value] : entry.properties)
        if (name == key) return &value;
    return nullptr;
}

// The registry as the searches see it: "class:what" per entry, in order.
std::vector<std::string> Registry(const Imported& imported) {
    std::vector<std::string> shown;
    for (const auto& entry : imported.machine.ioRegistry.entries) {
        std::string line = entry.classes.front() + ":";
        for (const auto& [key, value] : entry.properties) {
            if (value.kind() == macos::plist::Node::Kind::Data) {
                static const char hex[] = "0123456789abcdef";
                line += " " + key + "=<";
                for (unsigned char b : value.bytes()) line += std::string{hex[b >> 4], hex[b & 15]};
                line += ">";
            } else if (value.kind() == macos::plist::Node::Kind::Dict) {
                line += " serial=[" + std::string(value.entries().front().second.text()) + "]";
            } else if (value.kind() == macos::plist::Node::Kind::String) {
                line += " " + key + "=" + std::string(value.text());
            } else {
                line += " " + key;
            }
        }
        if (!entry.parent.empty()) line += " <- " + entry.parent;
        shown.push_back(line);
    }
    return shown;
}

Imported Map(const std::string& text) { return FromSystemReport(ReadSystemProfilerText(text)); }

TEST(SystemReportTest, FactsBesideTheRegistry) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // a machine file
        VersionOrigin origin;
    };
    const Case cases[] = {
        {"the Power Mac G5: a PowerPC runs a thread a core",
         Overview("      Processor Name: PowerPC G5 (1.1)\n      Processor Speed: 2.3 GHz\n"
                  "      Number Of CPUs: 2\n      Memory: 2 GB\n      Bus Speed: 1.15 GHz\n"),
         R"({"gestalt": {"mclk": 2300, "pclk": 2300000000, "bclm": 1150, "bclk": 1150000000,
                         "ramm": 2048, "ram ": 2147483648, "lram": 2147483648},
             "sysctl": {"hw.physicalcpu": 2, "hw.logicalcpu": 2, "hw.ncpu": 2}, "mpProcessors": 2})",
         VersionOrigin::None},
        {"a decimal comma; no word on threads leaves them unknown",
         Overview("      Processor Name: Intel Core 2 Duo\n      Processor Speed: 2 GHz\n"
                  "      Total Number of Cores: 2\n      Bus Speed: 1,07 GHz\n"),
         R"({"gestalt": {"mclk": 2000, "pclk": 2000000000, "bclm": 1070, "bclk": 1070000000},
             "sysctl": {"hw.physicalcpu": 2}})",
         VersionOrigin::None},
        {"Hyper-Threading on: two threads a core",
         Overview("      Total Number of Cores: 4\n      Hyper-Threading Technology: Enabled\n"),
         R"({"sysctl": {"hw.physicalcpu": 4, "hw.logicalcpu": 8, "hw.ncpu": 8}, "mpProcessors": 8})",
         VersionOrigin::None},
        {"Hyper-Threading off",
         Overview("      Total Number of Cores: 4\n      Hyper-Threading Technology: Disabled\n"),
         R"({"sysctl": {"hw.physicalcpu": 4, "hw.logicalcpu": 4, "hw.ncpu": 4}, "mpProcessors": 4})",
         VersionOrigin::None},
        {"Apple silicon: cores of two kinds, no clock",
         Overview("      Chip: Apple M1\n      Total Number of Cores: 8 (4 performance and 4 "
                  "efficiency)\n      Memory: 16 GB\n"),
         R"({"gestalt": {"ramm": 16384}, "sysctl": {"hw.physicalcpu": 8}})", VersionOrigin::None},
        {"megahertz, half a gigabyte", Overview("      CPU Speed: 867 MHz\n      Memory: 512 MB\n"),
         R"({"gestalt": {"mclk": 867, "pclk": 867000000, "ramm": 512, "ram ": 536870912,
                         "lram": 536870912}})",
         VersionOrigin::None},
        {"a clock kept as printed, not as the processor runs",
         Overview("      Processor Speed: 2.66 GHz\n      Memory: 1.5 GB\n"),
         R"({"gestalt": {"mclk": 2660, "pclk": 2660000000, "ramm": 1536, "ram ": 1610612736,
                         "lram": 1610612736}})",
         VersionOrigin::None},
        {"the version, exactly", Software("      System Version: Mac OS X 10.5.8 (9L31a)\n"
                                          "      Kernel Version: Darwin 9.8.0\n"),
         R"({"gestalt": {"sys1": 10, "sys2": 5, "sys3": 8, "sysv": 4184}})",
         VersionOrigin::ProductVersion},
        {"a version of two numbers is exact too", Software("      System Version: Mac OS X 10.7 (11A511)\n"),
         R"({"gestalt": {"sys1": 10, "sys2": 7, "sys3": 0, "sysv": 4208}})", VersionOrigin::ProductVersion},
        {"macOS 11 and a server", Software("      System Version: Mac OS X Server 10.6.8 (10K549)\n"),
         R"({"gestalt": {"sys1": 10, "sys2": 6, "sys3": 8, "sysv": 4200}})", VersionOrigin::ProductVersion},
        {"the kernel alone names the release", Software("      Kernel Version: Darwin 20.3.0\n"),
         R"({"gestalt": {"sys1": 11, "sys2": 0, "sys3": 0}})", VersionOrigin::DarwinMajor},
        {"names", Software("      Computer Name: MacBook Air de test\n"
                           "      User Name: System Administrator (root)\n"),
         R"({"userFullName": "System Administrator", "userShortName": "root",
             "computerName": "MacBook Air de test"})",
         VersionOrigin::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported imported = Map(c.text);
        EXPECT_TRUE(imported.lossy);
        EXPECT_TRUE(imported.warnings.empty()) << imported.warnings.front().message;
        EXPECT_EQ(imported.versionOrigin, c.origin);
        EXPECT_EQ(FactsBesideTheRegistry(imported), Expected(c.expected));
    }
}

TEST(SystemReportTest, StatedValuesThatCannotBeReadAreWarnings) {
    auto Repeated = [](const char* text, int times) {
        std::string repeated;
        for (int i = 0; i < times; ++i) repeated += text;
        return repeated;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string warning;  // the first
    };
    const Case cases[] = {
        {"a model's name where its identifier belongs",
         Overview("      Machine Model: Power Mac G5\n"),
         "Model Identifier: \"Power Mac G5\" cannot be read, skipped"},
        {"no unit", Overview("      Memory: 2048\n"), "Memory: \"2048\" cannot be read, skipped"},
        {"an unknown unit", Overview("      Processor Speed: 2 GT/s\n"),
         "Processor Speed: \"2 GT/s\" cannot be read, skipped"},
        {"two decimal marks", Overview("      Bus Speed: 1.0.7 GHz\n"),
         "Bus Speed: \"1.0.7 GHz\" cannot be read, skipped"},
        {"a fraction of a hertz", Overview("      Processor Speed: 2.0000000005 GHz\n"),
         "Processor Speed: \"2.0000000005 GHz\" cannot be read, skipped"},
        {"no cores", Overview("      Total Number of Cores: 0\n"),
         "Total Number of Cores: \"0\" cannot be read, skipped"},
        {"a negative count", Overview("      Number Of CPUs: -5\n"),
         "Number Of CPUs: \"-5\" cannot be read, skipped"},
        {"no memory", Overview("      Memory: 0 GB\n"), "Memory: \"0 GB\" cannot be read, skipped"},
        {"a user name without the short one", Software("      User Name: fusioninventory\n"),
         "User Name: \"fusioninventory\" cannot be read, skipped"},
        {"a version that names none", Software("      System Version: Mac OS X\n"),
         "System Version: \"Mac OS X\" cannot be read, skipped"},
        // Quoted as 40 characters at most, none cut in two.
        {"a long value of two-byte characters", Overview("      Memory: " + Repeated("\xC3\xA9", 50) + "\n"),
         "Memory: \"" + Repeated("\xC3\xA9", 40) + "\u2026\" cannot be read, skipped"},
        {"an address of the wrong length",
         "Network:\n    Ethernet:\n      BSD Device Name: en0\n      Ethernet:\n"
         "          MAC Address: 00:14:51:61:ef\n",
         "en0 MAC Address: \"00:14:51:61:ef\" cannot be read, skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported imported = Map(c.text);
        ASSERT_FALSE(imported.warnings.empty());
        EXPECT_EQ(imported.warnings.front().message, c.warning);
        EXPECT_EQ(FactsBesideTheRegistry(imported), Expected("{}"));
        EXPECT_TRUE(Registry(imported).empty());
    }
}

TEST(SystemReportTest, TheRegistryARegistryWouldHold) {
    const std::string identity = Overview(
        "      Model Identifier: PowerMac11,2\n      Serial Number (system): CK54202SR6V\n"
        "      Hardware UUID: 00000000-0000-1000-8000-00145161EF08\n");
    const std::string platform =
        "IOPlatformExpertDevice: model=<506f7765724d616331312c3200> "
        "IOPlatformSerialNumber=CK54202SR6V IOPlatformUUID=00000000-0000-1000-8000-00145161EF08";
    const std::string en0 =
        "Network:\n    Ethernet:\n      BSD Device Name: en0\n      Ethernet:\n"
        "          MAC Address: 00:14:51:61:ef:08\n";
    const std::string interfaces[] = {
        "IOEthernetController: IOMACAddress=<00145161ef08>",
        "IOEthernetInterface: BSD Name=en0 IOPrimaryInterface <- report: en0 controller"};
    auto drive = [](const std::string& name, const std::string& bsd, const std::string& serial) {
        return "        " + name + ":\n          Model: " + name + "\n" +
               (serial.empty() ? "" : "          Serial Number: " + serial + "\n") +
               (bsd.empty() ? "" : "          BSD Name: " + bsd + "\n");
    };
    auto disk = [](const std::string& label, const std::string& serial) {
        std::vector<std::string> rows = {"IOBlockStorageDevice:" +
                                         (serial.empty() ? "" : " serial=[" + serial + "]")};
        rows.push_back("IOBlockStorageDriver: <- report: " + label);
        return rows;
    };
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the platform entry", identity, {platform}},
        {"the primary interface is en0", en0, {interfaces[0], interfaces[1]}},
        {"no address for en0, no primary interface",
         "Wi-Fi:\n      Interfaces:\n        en1:\n          MAC Address: 00:1f:f3:bb:74:8e\n", {}},
        {"drives by disk number, then those without a disk, as listed",
         "ATA:\n    ATA Bus:\n" + drive("DVD", "", "B6FD7234EC63") + "Serial-ATA:\n    Bus:\n" +
             drive("Second", "disk10", "S10") + drive("First", "disk0", "  B623KFXH ") +
             drive("Third", "disk2", "S2"),
         join({disk("drive 0 disk0", "  B623KFXH "), disk("drive 1 disk2", "S2"),
               disk("drive 2 disk10", "S10"), disk("drive 3", "B6FD7234EC63")})},
        {"no drive from the first one shown without a serial on (a mini report hides them)",
         "Serial-ATA:\n    Bus:\n" + drive("Hitachi", "disk0", "") + "USB:\n    Bus:\n" +
             drive("Stick", "disk1", "10120935E6AC11000FB500A2"),
         {}},
        {"a drive that tells no serial is still a drive",
         "Serial-ATA:\n    Bus:\n" + drive("A", "disk0", "Unknown") + drive("B", "disk1", "Empty") +
             drive("C", "disk2", "S2") + drive("D", "disk3", "") + drive("E", "disk4", "S4"),
         join({disk("drive 0 disk0", ""), disk("drive 1 disk1", ""), disk("drive 2 disk2", "S2")})},
        {"no disk0: an ATA DVD at disk1 alone counts no drive (disk0 stands where it does not show)",
         "ATA:\n    ATA Bus:\n" + drive("DVD", "disk1", "B6FD7234EC63"), {}},
        {"no disk0: drives with no disk alone count none either",
         "ATA:\n    ATA Bus:\n" + drive("DVD", "", "B6FD7234EC63"), {}},
        {"a disk named twice makes two entries of their own",
         "Serial-ATA:\n    Bus:\n" + drive("A", "disk0", "S1") + drive("B", "disk0", "S2"),
         join({disk("drive 0 disk0", "S1"), disk("drive 1 disk0", "S2")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported imported = Map(c.text);
        EXPECT_EQ(Registry(imported), c.expected);
    }
    // An empty serial is no serial number: the device has no "Device Characteristics".
    Imported blank = Map("Serial-ATA:\n    Bus:\n" + drive("A", "disk0", "   "));
    ASSERT_EQ(blank.machine.ioRegistry.entries.size(), 2u);
    EXPECT_EQ(Property(blank.machine.ioRegistry.entries[0], "Device Characteristics"), nullptr);
}

// A report's text values in either form: blanks, tabs and line ends at their ends are not the
// value's; a NUL or a line end within one leaves the fact out with a warning naming its line,
// never an answer cut there.
TEST(SystemReportTest, TextValuesAreWholeOrLeftOut) {
    using namespace std::string_literals;
    auto xml = [](const std::string& hardware, const std::string& drive, const std::string& software = "") {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n"
            "<dict><key>_dataType</key><string>SPHardwareDataType</string><key>_items</key>"
            "<array><dict>" + hardware + "</dict></array></dict>\n"
            "<dict><key>_dataType</key><string>SPSoftwareDataType</string><key>_items</key>"
            "<array><dict>" + software + "</dict></array></dict>\n";
        if (!drive.empty())
            text += "<dict><key>_dataType</key><string>SPSerialATADataType</string><key>_items</key>"
                    "<array><dict><key>_items</key><array><dict><key>bsd_name</key><string>disk0</string>"
                    "<key>device_serial</key><string>" + drive + "</string></dict></array></dict></array></dict>\n";
        return text + "</array>\n</plist>\n";
    };
    const std::string sata = "Serial-ATA:\n    Bus:\n        Disk:\n          Model: M\n";
    struct Case {
        const char* name;
        std::string text;
        bool isXml;
        std::vector<std::string> registry;  // as Registry shows it
        std::string names;                  // "computer|full|short"
        std::vector<std::pair<size_t, std::string>> warnings;
    };
    const Case cases[] = {
        {"a NUL in the serial", Overview("      Serial Number (system): CK54\0"s "202SR6V\n"), false, {}, "||",
         {{5, "Serial Number (system): \"CK54\0"s "202SR6V\" holds a NUL, skipped"}}},
        {"a NUL in the UUID", Overview("      Hardware UUID: 0000\0"s "-1\n"), false, {}, "||",
         {{5, "Hardware UUID: \"0000\0"s "-1\" holds a NUL, skipped"}}},
        {"a NUL in the computer's name", Software("      Computer Name: g5\0"s "x\n"), false, {}, "||",
         {{5, "Computer Name: \"g5\0"s "x\" holds a NUL, skipped"}}},
        {"a NUL in the user's name", Software("      User Name: Fusion\0"s " (fi)\n"), false, {}, "||",
         {{5, "User Name: \"Fusion\0"s " (fi)\" holds a NUL, skipped"}}},
        {"a NUL in disk0's serial: no later drive stands for it",
         sata + "          Serial Number: B623\0"s "KFXH\n          BSD Name: disk0\n" +
             "        Other:\n          Model: O\n          Serial Number: S1\n          BSD Name: disk1\n",
         false, {}, "||", {{5, "drive Serial Number: \"B623\0"s "KFXH\" holds a NUL, skipped"}}},
        {"the XML form stops at a NUL: the section that holds it is not read",
         xml("<key>machine_model</key><string>MacBookPro8,3</string>"
             "<key>serial_number</key><string>C02F\0"s "917PDF93</string>", ""),
         true, {}, "||",
         {{4, "the report breaks off here; what comes before it is read"}}},
        {"blanks and tabs at the ends of a text value", Overview("      Serial Number (system): \t CK54202SR6V \t\n"),
         false, {"IOPlatformExpertDevice: IOPlatformSerialNumber=CK54202SR6V"}, "||", {}},
        {"line ends, blanks and tabs at the ends of an XML value",
         xml("<key>serial_number</key><string>\n\t\tCK54202SR6V \r\n\t</string>", "",
             "<key>local_host_name</key><string>\ng5\n</string>"
             "<key>user_name</key><string>\nFusion (fi)\n</string>"),
         true, {"IOPlatformExpertDevice: IOPlatformSerialNumber=CK54202SR6V"}, "g5|Fusion|fi", {}},
        {"a line end within an XML serial",
         xml("<key>serial_number</key><string>CK54\n202SR6V</string>", ""), true, {}, "||",
         {{0, "Serial Number (system): \"CK54\n202SR6V\" holds a line end, skipped"}}},
        {"a disk serial keeps its blanks, in text",
         sata + "          Serial Number:   B623KFXH \n          BSD Name: disk0\n", false,
         {"IOBlockStorageDevice: serial=[  B623KFXH ]", "IOBlockStorageDriver: <- report: drive 0 disk0"}, "||", {}},
        {"and in XML, where its line ends go", xml("", "\n  B623KFXH \n"), true,
         {"IOBlockStorageDevice: serial=[  B623KFXH ]", "IOBlockStorageDriver: <- report: drive 0 disk0"}, "||", {}},
        {"a line end within an XML disk serial", xml("", "B623\nKFXH"), true, {}, "||",
         {{0, "drive Serial Number: \"B623\nKFXH\" holds a line end, skipped"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported imported = FromSystemReport(c.isXml ? ReadSystemProfilerXml(c.text) : ReadSystemProfilerText(c.text));
        EXPECT_EQ(Registry(imported), c.registry);
        EXPECT_EQ(imported.machine.computerName.value_or("") + "|" + imported.machine.userFullName.value_or("") +
                      "|" + imported.machine.userShortName.value_or(""),
                  c.names);
        std::vector<std::pair<size_t, std::string>> warnings;
        for (const auto& warning : imported.warnings) warnings.emplace_back(warning.line, warning.message);
        EXPECT_EQ(warnings, c.warnings);
    }
}

// A fact stated twice within one report (two Hardware Overviews): the first is kept; stated
// otherwise, a warning names both lines, and a second serial number or UUID is a second Mac.
TEST(SystemReportTest, AFactStatedTwice) {
    const std::string spx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n"
        "<dict><key>_dataType</key><string>SPHardwareDataType</string><key>_items</key><array>"
        "<dict><key>serial_number</key><string>S1</string></dict>"
        "<dict><key>serial_number</key><string>S2</string></dict></array></dict>\n</array>\n</plist>\n";
    struct Case {
        const char* name;
        std::string text;
        bool isXml;
        std::string serial;
        std::vector<std::string> warnings;
        std::vector<std::string> conflicts;  // "fact first@line second@line"
    };
    const Case cases[] = {
        {"alike, but for blanks", Overview("      Memory: 2 GB\n") + Overview("      Memory:  2 GB \n"), false, "", {}, {}},
        {"another memory size", Overview("      Memory: 2 GB\n") + Overview("      Memory: 4 GB\n"), false, "",
         {"Memory: \"4 GB\" stated again, where line 5 gives \"2 GB\"; the first is kept"}, {}},
        {"another serial", Overview("      Serial Number (system): S1\n") + Overview("      Serial Number (system): S2\n"),
         false, "S1", {"Serial Number (system): \"S2\" stated again, where line 5 gives \"S1\"; the first is kept"},
         {"serial number S1@5 S2@10"}},
        {"another serial, in XML", spx, true, "S1",
         {"Serial Number (system): \"S2\" stated again, where the first statement gives \"S1\"; the first is kept"},
         {"serial number S1@0 S2@0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported imported = FromSystemReport(c.isXml ? ReadSystemProfilerXml(c.text) : ReadSystemProfilerText(c.text));
        std::vector<std::string> warnings, conflicts;
        for (const auto& warning : imported.warnings) warnings.push_back(warning.message);
        for (const auto& conflict : imported.identityConflicts)
            conflicts.push_back(conflict.fact + " " + conflict.first + "@" + std::to_string(conflict.firstLine) + " " +
                                conflict.second + "@" + std::to_string(conflict.secondLine));
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(conflicts, c.conflicts);
        if (!c.serial.empty()) {
            ASSERT_FALSE(Registry(imported).empty());
            EXPECT_EQ(Registry(imported).front(), "IOPlatformExpertDevice: IOPlatformSerialNumber=" + c.serial);
        }
    }
}

TEST(SystemReportTest, TheTableNamesEveryFactOnce) {
    std::vector<bool> seen(size_t(ReportFact::Count), false);
    for (const auto& location : ReportFactLocations()) {
        SCOPED_TRACE(int(location.fact));
        ASSERT_LT(size_t(location.fact), seen.size());
        EXPECT_FALSE(seen[size_t(location.fact)]);
        seen[size_t(location.fact)] = true;
        for (auto label : location.labels)
            EXPECT_EQ(FactOfLabel(location.section, label), location.fact);
        for (auto key : location.keys) EXPECT_EQ(FactOfKey(location.dataType, key), location.fact);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
    EXPECT_EQ(FactOfLabel("hardware overview", "model identifier"), ReportFact::ModelIdentifier);
    EXPECT_EQ(FactOfLabel("Memory", "Memory"), ReportFact::Count);
    EXPECT_EQ(FactOfKey("SPSoftwareDataType", "machine_model"), ReportFact::Count);
}

}  // namespace
