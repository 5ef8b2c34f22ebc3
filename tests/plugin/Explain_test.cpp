// Where every answer comes from, through the built plugin: each hardware identifier and each
// piece of MachineID, explained on the shared captures, names the capture and the line its
// answer was read from (each line below read out of the capture by hand), on a machine file the
// JSON path of the key, and on the live machine and a dumped one the file read. The text is
// escaped as the program's other output is.
#include "cli/Explain.h"

#include <unistd.h>

#include <cstdio>

#include "macos/sources/described/assembly/Import.h"
#include "tests/support/CaptureTest.h"
#include "tests/support/Captures.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace testing_support;

// Where the explanation says its answer came from: "FILE:LINE" (the file's name alone) of the
// last fact read, "not given" where no source gives that fact, "" where no fact was read.
std::string Source(const cli::Explanation& explained) {
    if (explained.facts.empty()) return "";
    const nlohmann::json origin = cli::OriginJsonOf(explained, explained.facts.size() - 1);
    if (origin["kind"] == "not given") return "not given";
    std::string source = origin["source"];
    source = source.substr(source.rfind('/') + 1);
    return origin.contains("line") ? source + ":" + std::to_string(int(origin["line"])) : source;
}

struct CaptureSet {
    const char* name;
    std::vector<std::string> captures;
};
const CaptureSet kMacMini{"Mac mini ioreg and sysctl",
                          {"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"}};
const CaptureSet kMacBookPro83{"MacBook Pro 8,3 ioreg -l", {"macbookpro8-3_10.6.6_ioreg-l.txt"}};
const CaptureSet kMacBookPro121{"MacBook Pro 12,1 platform entry",
                                {"macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt"}};
const CaptureSet kMacBookPro18{"MacBook Pro 18,1 sysctl", {"macbookpro18-1_14.4.1_sysctl-a.txt"}};
const CaptureSet kPowerMacG5{"Power Mac G5 report", {"powermac11-2_10.5.8_system_profiler.txt"}};
const CaptureSet kMacMiniReport{"Mac mini report at mini detail",
                                {"macmini3-1_10.7_system_profiler-mini.txt"}};
const CaptureSet kMacBookAir{"MacBook Air report",
                             {"macbookair10-1_11.2.3_system_profiler_anonymised.txt"}};
const CaptureSet kVmStat{"Intel Mac vm_stat", {"intel-mac_vm_stat.txt"}};

class ExplainTest : public CaptureTest {
  protected:
    cli::Explanation Explain(const std::string& call) { return cli::ExplainCall(Module(), call); }
};

TEST_F(ExplainTest, HardwareIdentifiersNameTheCaptureLine) {
    struct Case {
        const CaptureSet* captures;
        const char* call;
        host::Value expected;
        std::string source;
    };
    const std::string mini = "macmini3-1_10.7_ioreg-lw0.txt:";
    const std::string mbp83 = "macbookpro8-3_10.6.6_ioreg-l.txt:";
    const std::string mbp121 = "macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt:";
    const std::string g5 = "powermac11-2_10.5.8_system_profiler.txt:";
    const std::string miniReport = "macmini3-1_10.7_system_profiler-mini.txt:";
    const std::string air = "macbookair10-1_11.2.3_system_profiler_anonymised.txt:";
    const Case cases[] = {
        // line 30 |   "IOPlatformSerialNumber" = "YM9034YS19X"
        {&kMacMini, "MacSerialNumber", UTF8("YM9034YS19X"), mini + "30"},
        // line 25 |   "IOPlatformUUID" = "3395359E-035A-5F2A-B9A2-3A8F467D37C8"
        {&kMacMini, "MacUUID", UTF8("3395359E-035A-5F2A-B9A2-3A8F467D37C8"), mini + "25"},
        // line 33 |   "model" = <"Macmini3,1">
        {&kMacMini, "MacModel", Ascii("Macmini3,1"), mini + "33"},
        // line 2985, NVEthernet's "IOMACAddress" = <0023df7f8ea4>, the primary en0's parent
        {&kMacMini, "MACAddress", Raw(std::string("\x00\x23\xDF\x7F\x8E\xA4", 6)), mini + "2985"},
        {&kMacMini, "MACAddressString", Ascii("00:23:DF:7F:8E:A4"), mini + "2985"},
        // line 3128, the AHCI disk's "Device Characteristics" = {... "Serial Number"="081202FB1B00LGG9SHYF"
        {&kMacMini, "HardDiscSerial", UTF8("081202FB1B00LGG9SHYF"), mini + "3128"},
        // line 28 "IOPlatformSerialNumber" = "C02F917PDF93", 24 "IOPlatformUUID", 31 "model"
        {&kMacBookPro83, "MacSerialNumber", UTF8("C02F917PDF93"), mbp83 + "28"},
        {&kMacBookPro83, "MacUUID", UTF8("9A663E71-C20A-5B7C-AABD-82245D909FED"), mbp83 + "24"},
        {&kMacBookPro83, "MacModel", Ascii("MacBookPro8,3"), mbp83 + "31"},
        // line 5884, BCM5701Enet's "IOMACAddress" = <c82a14033aef>
        {&kMacBookPro83, "MACAddressString", Ascii("C8:2A:14:03:3A:EF"), mbp83 + "5884"},
        // line 6717, the second driver's parent: "Device Characteristics" = {"Vendor Name"=
        // "Hitachi","Product Name"="HDS722020ALA330",...}, no serial: the last thing read
        {&kMacBookPro83, "HardDiscSerial", NullAnswer(), mbp83 + "6717"},
        // line 16 "IOPlatformSerialNumber" = "C02QM3FSFVH8", 15 "IOPlatformUUID", 19 "model"
        {&kMacBookPro121, "MacSerialNumber", UTF8("C02QM3FSFVH8"), mbp121 + "16"},
        {&kMacBookPro121, "MacUUID", UTF8("CE3A2773-AF9E-515B-918B-5EE5C09372D7"), mbp121 + "15"},
        {&kMacBookPro121, "MacModel", Ascii("MacBookPro12,1"), mbp121 + "19"},
        // A dump of the platform entry alone: no interface, no driver is found, nothing read.
        {&kMacBookPro121, "MACAddress", NullAnswer(), ""},
        {&kMacBookPro121, "HardDiscSerial", NullAnswer(), ""},
        // sysctl alone: the platform entry it makes for line 545 "hw.model: MacBookPro18,1"
        // holds the model only; no interface, no driver.
        {&kMacBookPro18, "MacModel", Ascii("MacBookPro18,1"), "macbookpro18-1_14.4.1_sysctl-a.txt:545"},
        {&kMacBookPro18, "MacSerialNumber", NullAnswer(), "not given"},
        {&kMacBookPro18, "HardDiscSerial", NullAnswer(), ""},
        // line 14 "Serial Number (system): CK54202SR6V", 15 "Hardware UUID", 6 "Model Identifier"
        {&kPowerMacG5, "MacSerialNumber", UTF8("CK54202SR6V"), g5 + "14"},
        {&kPowerMacG5, "MacUUID", UTF8("00000000-0000-1000-8000-00145161EF08"), g5 + "15"},
        {&kPowerMacG5, "MacModel", Ascii("PowerMac11,2"), g5 + "6"},
        // line 70 "MAC Address: 00:14:51:61:ef:08" of the service on en0
        {&kPowerMacG5, "MACAddress", Raw(std::string("\x00\x14\x51\x61\xEF\x08", 6)), g5 + "70"},
        // line 474 "Serial Number: B623KFXH" of disk0
        {&kPowerMacG5, "HardDiscSerial", UTF8("B623KFXH"), g5 + "474"},
        // line 122 "Model Identifier: Macmini3,1"; no serial at this detail: the key is not given
        {&kMacMiniReport, "MacModel", Ascii("Macmini3,1"), miniReport + "122"},
        {&kMacMiniReport, "MacSerialNumber", NullAnswer(), "not given"},
        // line 11 "Serial Number (system): E9O1Q6W5FAKE", 12 "Hardware UUID", 6 "Model Identifier"
        {&kMacBookAir, "MacSerialNumber", UTF8("E9O1Q6W5FAKE"), air + "11"},
        {&kMacBookAir, "MacUUID", UTF8("2B05150B-FA33-45BD-90F0-3369BF908E3E"), air + "12"},
        {&kMacBookAir, "MacModel", Ascii("MacBookAir10,1"), air + "6"},
        {&kMacBookAir, "MACAddress", NullAnswer(), ""},
        {&kVmStat, "MacModel", NullAnswer(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.captures->name) + ": " + c.call);
        LoadCaptures(c.captures->captures);
        cli::Explanation explained = Explain(c.call);
        ASSERT_TRUE(explained.value) << explained.error;
        EXPECT_EQ(*explained.value, c.expected);
        EXPECT_EQ(Source(explained), c.source);
        ExpectNothingLeft();
    }
}

// Each piece in hash order with its bytes and where it came from, the bytes hashed and the
// digest, which is MachineID's own answer (each pinned against an MD5 computed apart).
TEST_F(ExplainTest, MachineIDPieces) {
    struct Piece {
        std::optional<std::string> bytes;  // absent: left out
        std::string source;
    };
    struct Case {
        const CaptureSet* captures;
        std::vector<Piece> pieces;
        std::string digest;
    };
    const std::string mini = "macmini3-1_10.7_ioreg-lw0.txt:";
    const std::string g5 = "powermac11-2_10.5.8_system_profiler.txt:";
    const Piece kNoCPU{std::nullopt, "not given"};  // no PowerPC type: Gestalt 'cput' not given
    const Case cases[] = {
        // lines 3128, 30 and 33 as above; hw.cputype 7 (sysctl line 101) names no PowerPC
        {&kMacMini,
         {{"081202FB1B00LGG9SHYF", mini + "3128"}, {"YM9034YS19X", mini + "30"},
          {"Macmini3,1", mini + "33"}, kNoCPU},
         "0E7953E195CD31562E0673F945D2B6E7"},
        {&kMacBookPro83,
         {{std::nullopt, "macbookpro8-3_10.6.6_ioreg-l.txt:6717"},
          {"C02F917PDF93", "macbookpro8-3_10.6.6_ioreg-l.txt:28"},
          {"MacBookPro8,3", "macbookpro8-3_10.6.6_ioreg-l.txt:31"}, kNoCPU},
         "B4AF400EA5C9ED951446B0552C779219"},
        {&kPowerMacG5,
         {{"B623KFXH", g5 + "474"}, {"CK54202SR6V", g5 + "14"}, {"PowerMac11,2", g5 + "6"}, kNoCPU},
         "388262FF3165354EBB7E0691BF156E13"},
        // The report's platform entry (line 122) has no serial at this detail.
        {&kMacMiniReport,
         {{std::nullopt, ""}, {std::nullopt, "not given"},
          {"Macmini3,1", "macmini3-1_10.7_system_profiler-mini.txt:122"}, kNoCPU},
         "7EF1738F4D6486CBCEF9B781BFF41B12"},
        // The model of sysctl line 545 alone.
        {&kMacBookPro18,
         {{std::nullopt, ""}, {std::nullopt, "not given"},
          {"MacBookPro18,1", "macbookpro18-1_14.4.1_sysctl-a.txt:545"}, kNoCPU},
         "7E8A113FBE5BF96C6A89FC019BAD3DE5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captures->name);
        LoadCaptures(c.captures->captures);
        cli::MachineIDExplanation explained = cli::ExplainMachineID(Module());
        ASSERT_EQ(explained.pieces.size(), 4u);
        std::string hashed = cli::kMachineIDPrefix;
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(explained.pieces[i].method);
            EXPECT_EQ(explained.pieces[i].bytes, c.pieces[i].bytes);
            EXPECT_EQ(Source(explained.pieces[i].explained), c.pieces[i].source);
            // The bytes the facts show are those the piece's method answers.
            ASSERT_TRUE(explained.pieces[i].explained.value);
            EXPECT_EQ(*explained.pieces[i].explained.value, Eval(explained.pieces[i].method));
            hashed += c.pieces[i].bytes.value_or("");
        }
        EXPECT_EQ(explained.hashed, hashed);
        EXPECT_EQ(explained.digest, c.digest);
        EXPECT_EQ(Eval("MachineID"), Ascii(c.digest));
    }
}

// The text form: the value, each piece with its bytes in hex or why it is left out, the bytes
// hashed and the digest.
TEST_F(ExplainTest, MachineIDText) {
    LoadCaptures(kMacMini.captures);
    cli::Explanation explained = Explain("MachineID");
    cli::MachineIDExplanation pieces = cli::ExplainMachineID(Module());
    std::vector<std::string> lines = cli::ExplanationLines(explained, &pieces);
    auto has = [&lines](const std::string& text) {
        for (const auto& line : lines)
            if (line == text) return true;
        return false;
    };
    EXPECT_EQ(lines.front(), "MachineID = \"0E7953E195CD31562E0673F945D2B6E7\" (ASCII)");
    EXPECT_TRUE(has("  piece 2, platform serial (MacSerialNumber): \"YM9034YS19X\" (UTF-8), bytes "
                    "59 4d 39 30 33 34 59 53 31 39 58"));
    EXPECT_TRUE(has("  piece 4, processor name (CPUBrandString): left out: no PowerPC processor "
                    "type is given (Gestalt 'cput')"));
    EXPECT_TRUE(has("  digest: 0E7953E195CD31562E0673F945D2B6E7"));
    EXPECT_TRUE(has("      from: " + CapturePath("macmini3-1_10.7_ioreg-lw0.txt") +
                    ":30 (entry \"Macmini3,1 id 0x100000110\", property \"IOPlatformSerialNumber\")"));
}

// A fact other than a hardware identifier names its line: the sysctl line, or the ioreg line of
// the console user. Of merged files each fact keeps the origin of the file whose fact won: the
// report fills only what the exact sources leave unsaid, and its exact version replaces the one
// inferred from Darwin.
TEST_F(ExplainTest, OtherFactsNameTheirLine) {
    const std::vector<std::string> mergedWithReport = {"macmini3-1_10.7_ioreg-lw0.txt",
                                                       "macmini3-1_10.7_sysctl.txt",
                                                       "macmini3-1_10.7_system_profiler-mini.txt"};
    struct Case {
        const std::vector<std::string>* captures;
        const char* call;
        std::string source;
    };
    const Case cases[] = {
        // sysctl line 95 "hw.memsize = 2147483648" (the second form, which wins)
        {&kMacMini.captures, "PhysicalRAM", "macmini3-1_10.7_sysctl.txt:95"},
        // sysctl line 97 "hw.physicalcpu = 2"
        {&kMacMini.captures, "ProcessorCount(1)", "macmini3-1_10.7_sysctl.txt:97"},
        // ioreg line 12 IOConsoleUsers
        {&kMacMini.captures, "UserName", "macmini3-1_10.7_ioreg-lw0.txt:12"},
        // Nothing says the host name.
        {&kMacMini.captures, "HostName", "not given"},
        // report line 776 "System Version: Mac OS X 10.7 (11A511)", over Darwin 11 of both others
        {&mergedWithReport, "OSVersionString", "macmini3-1_10.7_system_profiler-mini.txt:776"},
        // sysctl line 95 hw.memsize, not the report's rounded "Memory: 2 GB" (line 128)
        {&mergedWithReport, "PhysicalRAM", "macmini3-1_10.7_sysctl.txt:95"},
        // ioreg line 33: the report's platform entry is left out beside the registry
        {&mergedWithReport, "MacModel", "macmini3-1_10.7_ioreg-lw0.txt:33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " of " + std::to_string(c.captures->size()) + " files");
        LoadCaptures(*c.captures);
        EXPECT_EQ(Source(Explain(c.call)), c.source);
    }
}

// A machine file: the JSON path of each key and its line.
TEST_F(ExplainTest, MachineFileNamesTheJsonPath) {
    const char* kFile = R"({
  "gestalt": {"cput": 316},
  "ioRegistry": {
    "entries": [
      {"name": "Root", "classes": ["IORegistryEntry"]},
      {"name": "PowerMac11,2", "classes": ["IOPlatformExpertDevice", "IOService"],
       "parent": "Root",
       "properties": {
         "IOPlatformSerialNumber": "CK54202SR6V",
         "model": {"data": "506f7765724d616331312c3200"}}},
      {"name": "disk", "classes": ["IOBlockStorageDevice", "IOService"],
       "properties": {"Device Characteristics": {"Serial Number": "B623KFXH"}}},
      {"name": "disk driver", "classes": ["IOBlockStorageDriver", "IOService"], "parent": "disk"}
    ]
  }
}
)";
    testing_support::TemporaryFolder folder;
    const std::string path = folder.Write("machine.json", kFile);
    auto loaded = macos::described::LoadMachineFiles({path});
    ASSERT_FALSE(loaded.error) << *loaded.error;
    Load(loaded.machine);

    struct Case {
        const char* method;
        int line;
        std::string jsonPath;
    };
    const Case cases[] = {
        {"HardDiscSerial", 12,
         "$.ioRegistry.entries[2].properties[\"Device Characteristics\"][\"Serial Number\"]"},
        {"MacSerialNumber", 9, "$.ioRegistry.entries[1].properties[\"IOPlatformSerialNumber\"]"},
        {"MacModel", 10, "$.ioRegistry.entries[1].properties[\"model\"]"},
        {"CPUBrandString", 2, "$.gestalt[\"cput\"]"},
    };
    cli::MachineIDExplanation explained = cli::ExplainMachineID(Module());
    ASSERT_EQ(explained.pieces.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_STREQ(explained.pieces[i].method, cases[i].method);
        const cli::Explanation& piece = explained.pieces[i].explained;
        const nlohmann::json origin = cli::OriginJsonOf(piece, piece.facts.size() - 1);
        EXPECT_EQ(origin["kind"], "machine file");
        EXPECT_EQ(origin["source"], path);
        EXPECT_EQ(origin["line"], cases[i].line);
        EXPECT_EQ(origin["jsonPath"], cases[i].jsonPath);
    }
    // "SysInfTQX" "B623KFXH" "CK54202SR6V" "PowerMac11,2" "PowerPC G5 (970FX)", computed apart
    EXPECT_EQ(explained.digest, "D8091AE95AEDC5BDA7DB636AF8BB5B03");
    EXPECT_EQ(Eval("MachineID"), Ascii(explained.digest));
}

// Below a dump of another machine's /proc and /sys, the files of the dump that gave the facts.
TEST_F(ExplainTest, DumpNamesTheFilesRead) {
    LoadLive({}, std::string(SITQX_FIXTURES) + "/x86_64-dell_e4310");
    struct Case {
        const char* call;
        std::string source;
    };
    const Case cases[] = {
        {"ProcessorCount", "online"},
        {"ProcessorCount(1)", "topology"},
        // No memory in this dump: the meminfo it would have read is not there.
        {"PhysicalRAM", "not given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Source(Explain(c.call)), c.source);
    }
    cli::Explanation clock = Explain("CPUSpeed");
    ASSERT_FALSE(clock.facts.empty());
    EXPECT_EQ(cli::OriginJsonOf(clock, clock.facts.size() - 1)["kind"], "live file");
}

// The installed memory names the memory blocks only where they gave it; where none is online, or
// the dump has none, the total that stood in names its file.
TEST_F(ExplainTest, InstalledMemoryNamesWhatGaveIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* source;
    };
    const std::string meminfo = "MemTotal:        2048000 kB\nMemFree:          512000 kB\n";
    const std::string blocks = "/sys/devices/system/memory";
    const Case cases[] = {
        {"an online block", {{"/proc/meminfo", meminfo}, {blocks + "/block_size_bytes", "8000000\n"},
                             {blocks + "/memory0/state", "online\n"}}, "memory"},
        {"no block online", {{"/proc/meminfo", meminfo}, {blocks + "/block_size_bytes", "8000000\n"},
                             {blocks + "/memory0/state", "offline\n"}}, "meminfo"},
        {"no blocks", {{"/proc/meminfo", meminfo}}, "meminfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TemporaryFolder root;
        for (const auto& [path, text] : c.files) root.Write(path, text);
        LoadLive({}, root.path());
        EXPECT_EQ(Source(Explain("PhysicalRAM")), c.source);
        EXPECT_EQ(Source(Explain("LogicalRAM")), "meminfo");
    }
}

// On this machine: the kernel call or the files the facts came from, whatever this machine has.
TEST_F(ExplainTest, LiveMachineNamesTheFilesAndCalls) {
    LoadLive();
    cli::Explanation memory = Explain("PhysicalRAM");
    ASSERT_FALSE(memory.facts.empty());
    std::string source = cli::OriginJsonOf(memory, memory.facts.size() - 1).value("source", "");
    EXPECT_TRUE(source == "sysinfo" || source == "/sys/devices/system/memory" ||
                source == "/proc/meminfo")
        << source;
    // Free memory: the kernel's call where its counters are 64 bits wide, else /proc/meminfo,
    // whose figures cannot wrap (a 32-bit system, or one emulated).
    EXPECT_EQ(Source(Explain("AvailableRAM")), sizeof(unsigned long) >= 8 ? "sysinfo" : "meminfo");
    cli::Explanation user = Explain("ShortUsername");
    if (user.value && !std::holds_alternative<host::NullString>(*user.value)) {
        ASSERT_FALSE(user.facts.empty());
        EXPECT_EQ(cli::OriginTextOf(user, user.facts.size() - 1), "kernel call getpwuid_r");
    }
    cli::Explanation model = Explain("MacModel");
    if (model.value && !std::holds_alternative<host::NullString>(*model.value)) {
        std::string file = cli::OriginJsonOf(model, model.facts.size() - 1).value("source", "");
        EXPECT_TRUE(file == "/sys/class/dmi/id/product_name" || file == "/proc/device-tree/model")
            << file;
    }
}

// Names from another machine may hold what the call log puts between names; each fact is still
// found in the entry the call read, not in a decoy named by a piece of the line.
TEST_F(ExplainTest, NamesHoldingTheLogsSeparators) {
    using macos::PropertyString;
    auto at = [](uint32_t line) { return macos::Origin{macos::OriginKind::CaptureLine, 0, 0, line, 0}; };
    macos::Machine machine;
    machine.origins.sources = {"hand.txt"};
    auto entry = [&machine](std::string name, std::vector<std::string> classes, const char* key,
                            macos::plist::Node value, macos::Origin origin, std::string parent = "") {
        macos::IORegistryEntryModel model{std::move(name), std::move(classes), {{key, std::move(value)}},
                                          std::move(parent), false, false};
        macos::SetPropertyOrigin(model, 0, origin);
        machine.ioRegistry.entries.push_back(std::move(model));
    };
    auto serial = [](const char* text) {
        return macos::PropertyDictionary({{"Serial Number", PropertyString(text)}});
    };
    entry("decoy", {"IOService"}, "IOPlatformSerialNumber", PropertyString("S0"), at(9));
    entry("mac) -> decoy", {"IOPlatformExpertDevice", "IOService"}, "IOPlatformSerialNumber",
          PropertyString("S1"), at(3));
    entry("disk, IOService", {"IOService"}, "Device Characteristics", serial("D0"), at(11));
    entry("disk, IOService) -> drv", {"IOBlockStorageDevice", "IOService"},
          "Device Characteristics", serial("D1"), at(5));
    entry("drv", {"IOBlockStorageDriver", "IOService"}, "IOClass", PropertyString("x"), at(7),
          "disk, IOService) -> drv");
    Load(machine);
    struct Case {
        const char* call;
        host::Value expected;
        std::string source;
    };
    const Case cases[] = {
        {"MacSerialNumber", UTF8("S1"), "hand.txt:3"},
        {"HardDiscSerial", UTF8("D1"), "hand.txt:5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        cli::Explanation explained = Explain(c.call);
        ASSERT_TRUE(explained.value);
        EXPECT_EQ(*explained.value, c.expected);
        EXPECT_EQ(Source(explained), c.source);
    }
}

// Names from another machine are escaped: nothing in the text can act on a terminal.
TEST_F(ExplainTest, TextIsEscaped) {
    macos::Machine machine;
    machine.ioRegistry.entries.push_back(
        {"\x1B]0;pwned\x07", {"IOPlatformExpertDevice", "IOService"},
         {{"IOPlatformSerialNumber", macos::PropertyString("S\x1B[2J\xC2\x9B")}}, "", false, false});
    Load(machine);
    cli::Explanation explained = Explain("MacSerialNumber");
    for (const auto& line : cli::ExplanationLines(explained, nullptr)) {
        SCOPED_TRACE(line);
        for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c != 0x7F);
        EXPECT_EQ(line.find("\xC2\x9B"), std::string::npos);
    }
}

// --explain as the program runs it: one JSON object a line, and 2 for a call that cannot be
// evaluated (the others still explained).
TEST_F(ExplainTest, RunExplain) {
    LoadCaptures(kMacMini.captures);
    FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    EXPECT_EQ(cli::RunExplain(Module(), {"MacModel", "NoSuchMethod", "MachineID"}, true, out), 2);
    std::rewind(out);
    std::vector<nlohmann::json> objects;
    char line[1 << 16];
    while (std::fgets(line, sizeof line, out)) objects.push_back(nlohmann::json::parse(line));
    std::fclose(out);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]["value"]["text"], "Macmini3,1");
    EXPECT_EQ(objects[0]["facts"].back()["origin"]["line"], 33);
    EXPECT_TRUE(objects[1]["value"].is_null());
    EXPECT_EQ(objects[2]["digest"], "0E7953E195CD31562E0673F945D2B6E7");
    EXPECT_EQ(objects[2]["pieces"][0]["hex"], "3038313230324642314230304c47473953485946");
}

}  // namespace
