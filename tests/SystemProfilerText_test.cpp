// System Profiler text as what the report states, on lines cut verbatim from the captures
// (tests/captures/) and on small variations of them: each fact from its own section, labels of
// every era, addresses from each kind of section, drives of the buses and of the adapters, and
// the warnings of lines that cannot be read.
#include "macos/sources/described/formats/SystemReport/SystemProfilerText.h"

#include <gtest/gtest.h>

#include "tests/support/Captures.h"

namespace {
using namespace macos::described;

std::string FactText(const SystemReport& report, ReportFact fact) {
    const auto& value = report.facts[size_t(fact)];
    return value ? value->text + "@" + std::to_string(value->line) : "-";
}

// The check has to accept a report by its first lines alone, and to refuse other text that also
// has lines with colons, such as sysctl output.
TEST(SystemProfilerTextTest, LooksLikeAReport) {
    struct Case {
        const char* name;
        std::string text;
        bool expected;
    };
    // The accepted rows share a known section title at the left margin followed by an indented
    // line. Each refused row breaks one part of that: the title is unknown, nothing follows it, a
    // field stands before it, or the title itself is indented. In the byte order mark row the
    // escape \xBF ends before the S, which is no hexadecimal digit; a title starting with A to F
    // would be swallowed into the escape.
    const Case cases[] = {
        {"the hardware section", "Hardware:\n\n    Hardware Overview:\n\n      Memory: 2 GB\n", true},
        {"a report of one data type", "Serial-ATA:\n\n    Intel ICH8-M AHCI:\n", true},
        {"with a byte order mark", "\xEF\xBB\xBFSoftware:\n\n    System Software Overview:\n", true},
        {"CRLF line ends", "Hardware:\r\n\r\n    Hardware Overview:\r\n", true},
        {"an unknown first title", "Shopping:\n    Eggs: 6\n", false},
        {"a title alone", "Hardware:\n", false},
        {"a field first", "Memory: 2 GB\nHardware:\n    x: y\n", false},
        {"indented first", "    Hardware:\n      Memory: 2 GB\n", false},
        {"sysctl", "hw.ncpu: 2\nhw.memsize: 2147483648\n", false},
        {"prose", "Dear support,\nmy licence stopped working.\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LooksLikeSystemProfilerText(c.text), c.expected);
    }
    // Whole captures of three eras. An empty text is refused by the last row above, so a capture
    // that came back empty would fail here too.
    for (const char* name : {"powermac11-2_10.5.8_system_profiler.txt",
                             "macmini3-1_10.7_system_profiler-mini.txt",
                             "macbookair10-1_11.2.3_system_profiler_anonymised.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(LooksLikeSystemProfilerText(testing_support::CaptureText(name)));
    }
}

// Each row reads a whole text but looks at one fact, so a failure names the label that went wrong.
// The line in the expected string also proves which of several equal labels was taken.
TEST(SystemProfilerTextTest, FactsFromTheirOwnSections) {
    struct Case {
        const char* name;
        std::string text;
        ReportFact fact;
        std::string expected;  // text@line, or "-"
    };
    const std::string g5 =  // powermac11-2_10.5.8_system_profiler.txt lines 1-15
        "Hardware:\n\n    Hardware Overview:\n\n      Model Name: Power Mac G5\n"
        "      Model Identifier: PowerMac11,2\n      Processor Name: PowerPC G5 (1.1)\n"
        "      Processor Speed: 2.3 GHz\n      Number Of CPUs: 2\n      L2 Cache (per CPU): 1 MB\n"
        "      Memory: 2 GB\n      Bus Speed: 1.15 GHz\n      Boot ROM Version: 5.2.7f1\n"
        "      Serial Number (system): CK54202SR6V\n"
        "      Hardware UUID: 00000000-0000-1000-8000-00145161EF08\n";
    // Machine Model, CPU Type and CPU Speed have to land in the same facts as the later Model
    // Identifier, Processor Name and Processor Speed. The two blanks inside the processor's name
    // are part of the value and are kept.
    const std::string tiger =  // the labels of 10.4
        "Hardware:\n\n    Hardware Overview:\n\n      Machine Name: Power Mac G5\n"
        "      Machine Model: PowerMac7,3\n      CPU Type: PowerPC G5  (3.0)\n"
        "      Number Of CPUs: 2\n      CPU Speed: 2 GHz\n      Serial Number: G8427080NVF\n";
    // Here the label is "Number of Processors", which does not fill NumberOfCPUs, and the total of
    // cores is a field of its own. The decimal comma of the bus speed passes through as text.
    const std::string lion =  // macmini3-1_10.7_system_profiler-mini.txt lines 117-130
        "Hardware:\n\n    Hardware Overview:\n\n      Model Name: Mac mini\n"
        "      Model Identifier: Macmini3,1\n      Processor Name: Intel Core 2 Duo\n"
        "      Processor Speed: 2 GHz\n      Number of Processors: 1\n"
        "      Total Number of Cores: 2\n      L2 Cache: 3 MB\n      Memory: 2 GB\n"
        "      Bus Speed: 1,07 GHz\n";
    const std::string software =  // powermac11-2_10.5.8_system_profiler.txt lines 105-115
        "Software:\n\n    System Software Overview:\n\n"
        "      System Version: Mac OS X 10.5.8 (9L31a)\n      Kernel Version: Darwin 9.8.0\n"
        "      Boot Volume: osx105\n      Computer Name: g5\n"
        "      User Name: fusioninventory (fusioninventory)\n";
    const std::string otherSerials =
        "Power:\n\n    Battery Information:\n\n      Model Information:\n"
        "          Serial Number: 9G0310B5KZ0CA\n"
        "Memory:\n\n    DIMM0/J6700:\n\n      Size: 1 GB\n      Serial Number: Unknown\n"
        "Hardware:\n\n    Hardware Overview:\n\n      Memory: 2 GB\n"
        "      Serial Number (system): CK54202SR6V\n";
    const Case cases[] = {
        {"10.5 model", g5, ReportFact::ModelIdentifier, "PowerMac11,2@6"},
        {"10.5 processor", g5, ReportFact::ProcessorName, "PowerPC G5 (1.1)@7"},
        {"10.5 speed", g5, ReportFact::ProcessorSpeed, "2.3 GHz@8"},
        {"10.5 processors", g5, ReportFact::NumberOfCPUs, "2@9"},
        {"10.5 memory", g5, ReportFact::Memory, "2 GB@11"},
        {"10.5 bus", g5, ReportFact::BusSpeed, "1.15 GHz@12"},
        {"10.5 serial", g5, ReportFact::SerialNumber, "CK54202SR6V@14"},
        {"10.5 UUID", g5, ReportFact::HardwareUUID, "00000000-0000-1000-8000-00145161EF08@15"},
        {"10.5 no core count", g5, ReportFact::TotalCores, "-"},
        {"10.4 model", tiger, ReportFact::ModelIdentifier, "PowerMac7,3@6"},
        {"10.4 processor", tiger, ReportFact::ProcessorName, "PowerPC G5  (3.0)@7"},
        {"10.4 speed", tiger, ReportFact::ProcessorSpeed, "2 GHz@9"},
        {"10.4 serial", tiger, ReportFact::SerialNumber, "G8427080NVF@10"},
        {"10.7 cores, the case of the label", lion, ReportFact::TotalCores, "2@10"},
        {"10.7 bus with a decimal comma", lion, ReportFact::BusSpeed, "1,07 GHz@13"},
        {"10.7 no processor count", lion, ReportFact::NumberOfCPUs, "-"},
        {"version", software, ReportFact::SystemVersion, "Mac OS X 10.5.8 (9L31a)@5"},
        {"kernel", software, ReportFact::KernelVersion, "Darwin 9.8.0@6"},
        {"computer name", software, ReportFact::ComputerName, "g5@8"},
        {"user", software, ReportFact::UserName, "fusioninventory (fusioninventory)@9"},
        {"the machine's serial, not a battery's or a memory module's", otherSerials,
         ReportFact::SerialNumber, "CK54202SR6V@18"},
        {"memory from the overview, not a module's size", otherSerials, ReportFact::Memory,
         "2 GB@17"},
        {"a label outside its section says nothing",
         "Software:\n\n    System Software Overview:\n\n      Memory: 2 GB\n", ReportFact::Memory,
         "-"},
        {"the first statement wins",
         "Hardware:\n    Hardware Overview:\n      Memory: 2 GB\n      Memory: 4 GB\n",
         ReportFact::Memory, "2 GB@3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SystemReport report = ReadSystemProfilerText(c.text);
        EXPECT_EQ(FactText(report, c.fact), c.expected);
        // Holds for the rows that expect "-" as well: a missing fact, or a label outside its
        // section, is no reason for a warning.
        EXPECT_TRUE(report.warnings.empty());
    }
}

// An address counts only with an interface to go with it. The line in the expected string is that
// of the address, not of the interface's name.
TEST(SystemProfilerTextTest, AddressesOfEachKindOfSection) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;  // interface=address@line
    };
    const Case cases[] = {
        {"a network service's Ethernet subsection (10.5; the IPv4 one names no address)",
         // powermac11-2_10.5.8_system_profiler.txt lines 17, 32-36, 40-44, 70-73, 86-90
         "Network:\n\n    Ethernet:\n\n      Type: Ethernet\n      Hardware: Ethernet\n"
         "      BSD Device Name: en0\n      IPv4:\n          Interface Name: en0\n"
         "      Ethernet:\n          MAC Address: 00:14:51:61:ef:08\n"
         "    FireWire:\n\n      BSD Device Name: fw0\n      Ethernet:\n"
         "          MAC Address: 00:14:51:ff:fe:1a:c8:e2\n",
         {"en0=00:14:51:61:ef:08@11", "fw0=00:14:51:ff:fe:1a:c8:e2@16"}},
        {"a localised service name",
         "Network:\n\n    Ethernet intégré:\n\n      BSD Device Name: en0\n      Ethernet:\n"
         "          MAC Address: 00:0d:93:12:34:56\n",
         {"en0=00:0d:93:12:34:56@7"}},
        {"the Wi-Fi section's interfaces (macmini3-1_10.7_system_profiler-mini.txt 904-919)",
         "Wi-Fi:\n\n      Interfaces:\n        en1:\n          Card Type: AirPort Extreme  (0x14E4, 0x90)\n"
         "          MAC Address: 00:1f:f3:bb:74:8e\n",
         {"en1=00:1f:f3:bb:74:8e@6"}},
        {"an Ethernet card with its BSD name",
         "Ethernet Cards:\n\n    ethernet:\n\n      Type: Ethernet Controller\n      BSD name: en0\n"
         "      MAC Address: 00:23:df:7f:8e:a4\n",
         {"en0=00:23:df:7f:8e:a4@7"}},
        {"an older label", "Network:\n    Built-in Ethernet:\n      BSD Device Name: en0\n"
                           "      Hardware (MAC) Address: 00:0a:95:aa:bb:cc\n",
         {"en0=00:0a:95:aa:bb:cc@4"}},
        {"an address no section names an interface for",
         "Network:\n    Modem:\n      Ethernet:\n          MAC Address: 00:0a:95:aa:bb:cc\n", {}},
        {"a Bluetooth device's address is no interface's",
         "Bluetooth:\n      Devices (Paired, Favorites, etc):\n          00-1f-f3-e3-ba-eb:\n"
         "              Address: 00-1f-f3-e3-ba-eb\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        // The range binds to a data member of the returned report, which keeps the whole report
        // alive until the loop ends. A getter that returned a reference would not do so before
        // C++23.
        for (const auto& a : ReadSystemProfilerText(c.text).addresses)
            got.push_back(a.interface + "=" + a.address.text + "@" + std::to_string(a.address.line));
        EXPECT_EQ(got, c.expected);
    }
}

// Which entries count as drives depends on the section: Serial-ATA and ATA list a drive even
// without a disk name, while USB and FireWire need a whole disk.
TEST(SystemProfilerTextTest, DrivesOfTheBusesAndAdapters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;  // bsd|serial@line of the entry, "-" for none
    };
    auto shown = [](const ReportDrive& d) {
        return (d.bsdName ? d.bsdName->text : "-") + "|" + (d.serial ? d.serial->text : "-") + "@" +
               std::to_string(d.line);
    };
    const Case cases[] = {
        {"an optical drive without media, then a disk with its slices (10.5)",
         // powermac11-2_10.5.8_system_profiler.txt lines 117-125 and 486-503, cut
         "ATA:\n\n    ATA Bus:\n\n        HL-DT-ST DVD-RW GWA-4165B:\n\n"
         "          Model: HL-DT-ST DVD-RW GWA-4165B\n          Serial Number: B6FD7234EC63\n"
         "Serial-ATA:\n\n    Serial-ATA Bus:\n\n        Maxtor 6B250S0:\n\n"
         "          Model: Maxtor 6B250S0\n          Serial Number: B623KFXH\n"
         "          BSD Name: disk0\n          Volumes:\n            osx105:\n"
         "              BSD Name: disk0s3\n",
         {"-|B6FD7234EC63@5", "disk0|B623KFXH@13"}},
        {"the controller is no drive; blanks of a serial kept; a drive without a serial (10.7 mini)",
         "Serial-ATA:\n\n    NVidia MCP79 AHCI:\n\n      Vendor: NVidia\n      Product: MCP79 AHCI\n\n"
         "        Hitachi HTS543212L9SA02:\n\n          Model: Hitachi HTS543212L9SA02   \n"
         "          BSD Name: disk0\n          Volumes:\n            disk0s1:\n"
         "              Capacity: 209,7 MB\n"
         "        WDC WD3200BEVT:\n          Serial Number:      WD-WXE1A80N9634\n"
         "          BSD Name: disk1\n",
         {"disk0|-@8", "disk1|     WD-WXE1A80N9634@15"}},
        {"USB: only what holds a whole disk",
         "USB:\n\n    USB High-Speed Bus:\n\n      Host Controller Driver: AppleUSBEHCI\n\n"
         "        Flash Disk:\n\n          BSD Name: disk1\n          Serial Number: 110074973765\n"
         "        Logitech USB Keyboard:\n\n          Serial Number: 12345\n"
         "        Reader:\n          BSD Name: disk4s1\n",
         {"disk1|110074973765@7"}},
        {"FireWire: the unit that holds the disk",
         "FireWire:\n\n    FireWire Bus:\n\n        (1394 ATAPI,Rev 1.00):\n\n          Model: 0x1\n"
         "          Sub-units:\n            (1394 ATAPI,Rev 1.00) SBP-LUN:\n"
         "                  BSD Name: disk3\n",
         {"disk3|-@9"}},
        {"NVMe on Apple silicon",
         "NVMExpress:\n\n    Apple SSD Controller:\n\n        APPLE SSD AP0512Q:\n\n"
         "          Model: APPLE SSD AP0512Q\n          Serial Number: 0ba0167e42a4a22d\n"
         "          BSD Name: disk0\n",
         {"disk0|0ba0167e42a4a22d@5"}},
        {"a SCSI target is no drive beside the logical unit below it",
         "Parallel SCSI:\n\n    SCSI Controller:\n\n        SCSI Target Device @ 0:\n\n"
         "          Model: PROMISE VTrak\n          SCSI Logical Unit @ 0:\n"
         "              BSD Name: disk1\n        SCSI Target Device @ 1:\n\n"
         "          Model: PROMISE VTrak\n",
         {"disk1|-@8", "-|-@10"}},
        {"sections that list disks but are no bus",
         "Disc Burning:\n\n    HL-DT-ST DVD-RW GWA-4165B:\n\n      Firmware Revision: C006\n"
         "Storage:\n\n    Macintosh HD:\n\n      BSD Name: disk1\n"
         "Memory:\n\n    DIMM0:\n\n      Serial Number: Unknown\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const auto& d : ReadSystemProfilerText(c.text).drives) got.push_back(shown(d));
        EXPECT_EQ(got, c.expected);
    }
}

// A warning marks a line whose content is lost, and reading goes on after it. The fact in each row
// shows what became of the rest.
TEST(SystemProfilerTextTest, WhatCannotBeReadIsAWarning) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<size_t> lines;
        ReportFact fact;
        std::string expected;
    };
    const Case cases[] = {
        {"a report cut inside its last line",
         "Hardware:\n    Hardware Overview:\n      Memory: 2 GB\n      Serial Number (system): CK54",
         {4}, ReportFact::SerialNumber, "-"},
        {"a line that is not UTF-8",
         "Software:\n    System Software Overview:\n      Computer Name: caf\xE9\n"
         "      User Name: a (b)\n",
         {3}, ReportFact::UserName, "a (b)@4"},
        {"free text and deep nesting are passed over",
         "Hardware:\n    Hardware Overview:\n      some words\n" + std::string(70, ' ') +
             "Deep:\n      Memory: 2 GB\n",
         {}, ReportFact::Memory, "2 GB@5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SystemReport report = ReadSystemProfilerText(c.text);
        std::vector<size_t> lines;
        // Compares the lines and their number, not the wording, so a message can change without
        // touching this test.
        for (const auto& w : report.warnings) lines.push_back(w.line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(FactText(report, c.fact), c.expected);
    }
}

// Work grows with the input, not with its square: a service that names its interface after
// 100,000 other fields, and 100,000 addresses below it, reads at once (this test's time-out, not a
// timing assertion, catches a return to looking the interface up again for each address).
TEST(SystemProfilerTextTest, ManyAddressesInOneSection) {
    std::string text = "Network:\n    Ethernet:\n";
    // These fields stand before the interface's name. A search from the start of the section for
    // each address would pass 100,000 of them 100,000 times, which is ten thousand million steps.
    for (int i = 0; i < 100000; ++i) text += "      Note " + std::to_string(i) + ": x\n";
    text += "      BSD Device Name: en0\n      Ethernet:\n";
    // The same address each time: repeated addresses are not merged, so the count below must come
    // out in full.
    for (int i = 0; i < 100000; ++i) text += "          MAC Address: 00:14:51:61:ef:08\n";
    SystemReport report = ReadSystemProfilerText(text);
    // Has to stop the test on a mismatch, because back() on an empty list is undefined.
    ASSERT_EQ(report.addresses.size(), 100000u);
    // The last address is the one furthest from the name, so it shows that the interface is still
    // known at the end of the section.
    EXPECT_EQ(report.addresses.back().interface, "en0");
}

}  // namespace
