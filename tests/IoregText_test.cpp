// The reader of ioreg's text, on real captures and on small handmade dumps. The captures in
// tests/captures/ are whole, unedited copies of real Macs' output:
// - macmini3-1_10.7_ioreg-lw0.txt: a Mac mini (Macmini3,1) on 10.7, `ioreg -lw0`, from
//   dreamwhite/mammamia-marcello-vanilla-guides, MacMini3.1.zip, inner
//   DarwinDumper_2.5.7f_Apple_X64_Lion_svetlana/IORegDump/IOReg.txt (commit 9949bec4).
// - macbookpro8-3_10.6.6_ioreg-l.txt: a MacBook Pro (MacBookPro8,3) on 10.6.6, `ioreg -l`, numbers
//   in hex, CRLF, lines cut at 400 columns and the dump cut inside its last line; same
//   repository, MacBookPro83.zip, inner MacBookPro8_3-ioreg/ioreg.txt.
// - macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt: a MacBook Pro (MacBookPro12,1),
//   `ioreg -rd1 -c IOPlatformExpertDevice`, from glpi-project/glpi-agent,
//   resources/macos/ioreg/IOPlatformExpertDevice-2 (commit 77f7cdda).
#include "macos/sources/described/formats/IoregText.h"
#include "tests/support/Captures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {
using namespace macos;
using namespace macos::described;
using Node = plist::Node;
using Kind = Node::Kind;

std::string Capture(const std::string& name) { return testing_support::CaptureText(name); }

// A value in a form of its own, so that an expectation does not restate ioreg's printing:
// strings quoted with \xNN for control bytes, data as hex in <>, numbers signed decimal,
// booleans true/false, dictionaries {"k": v, ...}, arrays [v, ...].
std::string Show(const Node& node) {
    // The bytes are walked as unsigned char: as signed ones, those from 0x80 up would be negative,
    // fall below 0x20 and be escaped. As it is, UTF-8 passes through unchanged, and only control
    // bytes, quotes and backslashes are escaped.
    auto quote = [](std::string_view text) {
        std::string out = "\"";
        for (unsigned char c : text) {
            if (c < 0x20 || c == '"' || c == '\\') {
                // Room for a backslash, an x, two digits and the closing NUL.
                char escaped[5];
                snprintf(escaped, sizeof escaped, "\\x%02X", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
        return out + "\"";
    };
    switch (node.kind()) {
        case Kind::String:
            return quote(node.text());
        case Kind::Integer:
            // The node holds a signed 64-bit number, so an unsigned one from 2^63 up shows as
            // negative: 0xfffffffffd124100 becomes -49135360.
            return std::to_string(node.integer());
        case Kind::Boolean:
            return node.boolean() ? "true" : "false";
        case Kind::Data: {
            std::string out = "<";
            for (unsigned char c : node.bytes()) {
                char hex[3];
                snprintf(hex, sizeof hex, "%02x", c);
                out += hex;
            }
            return out + ">";
        }
        // Members are shown in the order the node keeps them, so an expectation also pins that
        // order. A size above 1 means that something follows the opening brace, and so that a
        // comma is due.
        case Kind::Dict: {
            std::string out = "{";
            for (const auto& [key, value] : node.entries())
                out += (out.size() > 1 ? ", " : "") + quote(key) + ": " + Show(value);
            return out + "}";
        }
        case Kind::Array: {
            std::string out = "[";
            for (const auto& item : node.items()) out += (out.size() > 1 ? ", " : "") + Show(item);
            return out + "]";
        }
        // Other kinds all show as "?", so two such values compare equal whatever they hold.
        default:
            return "?";
    }
}

// The name is the full one the reader builds, with its " id 0x..." or " #n" ending, which is also
// the form of `parent` and of a display's registryEntry; so those can be looked up here directly.
// The result is null when nothing matches, and otherwise points into the dump, which must outlive
// it.
const IORegistryEntryModel* Entry(const IoregDump& dump, const std::string& name) {
    for (const auto& entry : dump.entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Takes a null entry and answers null, so that it can be wrapped around Entry() without a check
// between the two. The pointer returned leads into the entry's own properties.
const Node* Property(const IORegistryEntryModel* entry, const std::string& key) {
    if (!entry) return nullptr;
    for (const auto& [name, value] : entry->properties)
        if (name == key) return &value;
    return nullptr;
}

// The class list holds more than the class printed: for classes the reader knows it goes on with
// their ancestors, as in IOEthernetInterface, IONetworkInterface, IOService. Asking for an
// ancestor therefore finds such entries as well.
bool HasClass(const IORegistryEntryModel& entry, const std::string& name) {
    return std::find(entry.classes.begin(), entry.classes.end(), name) != entry.classes.end();
}

std::vector<size_t> WarningLines(const IoregDump& dump) {
    std::vector<size_t> lines;
    for (const auto& warning : dump.warnings) lines.push_back(warning.line);
    return lines;
}

// What the registry searches of the hardware and display methods find in a dump.
struct Facts {
    // An empty optional means that the dump does not show the fact, which differs from an empty
    // string. The model keeps the NUL that ends it in the registry, so "Macmini3,1" is 11 bytes
    // here.
    std::optional<std::string> serial, uuid, model;  // model: the data's bytes
    std::optional<std::string> primaryInterface, address;
    std::optional<std::string> diskSerial;
    std::vector<std::string> displays;  // "entry name = IOFBMemorySize"
    std::optional<std::string> shortName, fullName;
    std::optional<int> darwin;
    size_t entries = 0;
    // Compares every field. A field added to the struct has to be added here and in PrintTo as
    // well, or a difference in it would pass unseen.
    bool operator==(const Facts& o) const {
        return serial == o.serial && uuid == o.uuid && model == o.model &&
               primaryInterface == o.primaryInterface && address == o.address &&
               diskSerial == o.diskSerial && displays == o.displays && shortName == o.shortName &&
               fullName == o.fullName && darwin == o.darwin && entries == o.entries;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Facts.
// The model and the address go through PrintToString because they are raw bytes that may hold
// NULs.
void PrintTo(const Facts& f, std::ostream* out) {
    auto p = [](const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "none"; };
    *out << "serial " << p(f.serial) << " uuid " << p(f.uuid) << " model " << testing::PrintToString(f.model)
         << " primary " << p(f.primaryInterface) << " address " << testing::PrintToString(f.address)
         << " disk " << p(f.diskSerial) << " displays " << testing::PrintToString(f.displays)
         << " user " << p(f.shortName) << "/" << p(f.fullName) << " darwin "
         << (f.darwin ? std::to_string(*f.darwin) : "none") << " entries " << f.entries;
}

// Null nodes and nodes of another kind both give an empty optional, so callers can hand over the
// result of Property() as it is.
std::optional<std::string> StringOf(const Node* node) {
    return node && node->kind() == Kind::String ? std::optional<std::string>(node->text()) : std::nullopt;
}

Facts FactsOf(const IoregDump& dump) {
    Facts facts;
    facts.entries = dump.entries.size();
    for (const auto& entry : dump.entries) {
        // Platform entries are read until one gives a serial number or a UUID; later ones are then
        // passed over, so the two values come from the same entry.
        if (HasClass(entry, "IOPlatformExpertDevice") && !facts.serial && !facts.uuid) {
            facts.serial = StringOf(Property(&entry, "IOPlatformSerialNumber"));
            facts.uuid = StringOf(Property(&entry, "IOPlatformUUID"));
            if (const Node* model = Property(&entry, "model"); model && model->kind() == Kind::Data)
                facts.model = model->bytes();
        }
        const Node* primary = Property(&entry, "IOPrimaryInterface");
        // The property must be there, be a boolean and be true: an interface printed with No is
        // not the primary one. Should several say Yes, the last in the dump stands, its name and
        // address being replaced together.
        if (HasClass(entry, "IOEthernetInterface") && primary && primary->kind() == Kind::Boolean &&
            primary->boolean()) {
            facts.primaryInterface = entry.name;
            // The address is not on the interface but on the controller above it. On the Mac mini
            // the interface is IOEthernetInterface id 0x100000279 and the address is read from its
            // parent, NVEthernet id 0x10000020b. A parent that is missing or has no address leaves
            // the fact empty.
            const Node* address = Property(Entry(dump, entry.parent), "IOMACAddress");
            facts.address = address ? std::optional<std::string>(address->bytes()) : std::nullopt;
        }
        // The serial number sits in a dictionary of the driver's parent, not on the driver. The
        // first one that is a string and not empty wins; drivers whose parent shows none are
        // passed over, so a later disk can still supply it.
        if (HasClass(entry, "IOBlockStorageDriver") && !facts.diskSerial) {
            const Node* characteristics = Property(Entry(dump, entry.parent), "Device Characteristics");
            if (characteristics && characteristics->kind() == Kind::Dict)
                for (const auto& [key, value] : characteristics->entries())
                    if (key == "Serial Number" && value.kind() == Kind::String && !value.text().empty())
                        facts.diskSerial = value.text();
        }
    }
    for (const auto& display : dump.displays) {
        // A display names the framebuffer entry it hangs from, and the memory size is read there.
        // A framebuffer without the property shows as "none", so the display still counts in the
        // list.
        const Node* memory = Property(Entry(dump, display.registryEntry), "IOFBMemorySize");
        facts.displays.push_back(display.registryEntry + " = " + (memory ? Show(*memory) : "none"));
    }
    facts.shortName = dump.consoleShortName;
    facts.fullName = dump.consoleFullName;
    facts.darwin = dump.darwinMajor;
    return facts;
}

// Each value read out of the capture by hand, its line in the comment.
TEST(IoregCaptures, WhatEachDumpShows) {
    struct Row {
        const char* file;
        Facts expected;
    };
    // Values with a NUL inside are built with their length, because the plain constructor would
    // stop at the first NUL: 11 is the ten characters of "Macmini3,1" and its NUL, and the Mac
    // mini's address starts with a zero byte. The user's full name has the Mac Roman bytes E5 CA
    // turned into UTF-8, C3 82 and C2 A0.
    const std::vector<Row> rows = {
        {"macmini3-1_10.7_ioreg-lw0.txt",
         {"YM9034YS19X",                                  // 30
          "3395359E-035A-5F2A-B9A2-3A8F467D37C8",         // 25
          std::string("Macmini3,1\0", 11),                // 33: <"Macmini3,1">
          "IOEthernetInterface id 0x100000279",           // 2996, Yes at 3010
          std::string("\x00\x23\xdf\x7f\x8e\xa4", 6),     // 2985 on NVEthernet (2969)
          "081202FB1B00LGG9SHYF",                         // 3128, below IOBlockStorageDriver 3136
          {"NVDA id 0x1000002cf = 268435456"},            // 3494, 3498; display0 3654, AppleDisplay 3658
          "svetlana",                                     // 12
          "\xC3\x82\xC2\xA0Svetlana",                     // 12: Mac Roman E5 CA
          11,                                             // 3
          344}},                                          // distinct ids of entry lines
        {"macbookpro8-3_10.6.6_ioreg-l.txt",
         {"C02F917PDF93",                                  // 28
          "9A663E71-C20A-5B7C-AABD-82245D909FED",          // 24
          std::string("MacBookPro8,3\0", 14),              // 31: as hex
          "IOEthernetInterface id 0x100000372",            // 5899, Yes at 5912
          std::string("\xc8\x2a\x14\x03\x3a\xef", 6),      // 5884 on BCM5701Enet (5869)
          std::nullopt,                                    // 6549, 6717: no serial number
          {"ATIFramebufferNI id 0x1000003de = 268435456",  // 931, 936; display0 1080, 1084
           "ATIFramebufferNI id 0x100000457 = 268435456"}, // 1136, 1141; display0 1227, 1231
          "mattlth_i7",                                    // 11, a line cut at 400 columns
          "Matthew Hepworth",                              // 11
          10,                                              // 3: "Darwin Kernel Version 10.7.1"
          621}},                                           // 620 ids and the entry cut at 7823
        {"macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt",
         {"C02QM3FSFVH8",                                  // 16
          "CE3A2773-AF9E-515B-918B-5EE5C09372D7",          // 15
          std::string("MacBookPro12,1\0", 15),             // 19: <"MacBookPro12,1">
          std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt,
          1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        std::string text = Capture(row.file);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(LooksLikeIoreg(text));
        EXPECT_EQ(FactsOf(ReadIoreg(text)), row.expected);
    }
}

// Entries are looked up by name with their id, because a class name alone, such as
// IOEthernetInterface, may stand in a dump more than once. An empty parent marks the entry a dump
// starts from, be it Root or, in the partial dump, the platform device.
TEST(IoregCaptures, ParentsFromTheTree) {
    struct Row {
        const char* file;
        const char* entry;
        const char* parent;
    };
    const std::vector<Row> rows = {
        {"macmini3-1_10.7_ioreg-lw0.txt", "Root id 0x100000100", ""},
        {"macmini3-1_10.7_ioreg-lw0.txt", "Macmini3,1 id 0x100000110", "Root id 0x100000100"},
        {"macmini3-1_10.7_ioreg-lw0.txt", "IOEthernetInterface id 0x100000279", "NVEthernet id 0x10000020b"},
        // Printed below four providers (3018, 4046, 4239, 4680): one entry, the first its parent.
        {"macmini3-1_10.7_ioreg-lw0.txt", "IONetworkStack id 0x10000025d", "IOEthernetInterface id 0x100000279"},
        {"macmini3-1_10.7_ioreg-lw0.txt", "IONetworkStackUserClient id 0x100000297", "IONetworkStack id 0x10000025d"},
        {"macmini3-1_10.7_ioreg-lw0.txt", "IOResources id 0x100000113", "Macmini3,1 id 0x100000110"},  // 4599
        {"macbookpro8-3_10.6.6_ioreg-l.txt", "IOBlockStorageDriver id 0x100000359",
         "IOBlockStorageServices id 0x100000357"},
        {"macbookpro8-3_10.6.6_ioreg-l.txt", "AppleBacklightDisplay id 0x1000004c5", "display0 id 0x1000004c4"},
        {"macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt", "MacBookPro12,1 id 0x100000112", ""},
    };
    // Each capture is read once, by the first row that names it, and kept for the rows after it.
    // The entry pointers below lead into these dumps and are used only while the map stands.
    std::map<std::string, IoregDump> dumps;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.entry);
        if (!dumps.count(row.file)) dumps[row.file] = ReadIoreg(Capture(row.file));
        const IORegistryEntryModel* entry = Entry(dumps[row.file], row.entry);
        // A failed ASSERT leaves the whole test, not just this row, so an entry that is not found
        // also keeps the rows after it from running; without it the next line would follow a null
        // pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->parent, row.parent);
    }
}

// Pins how printed values become nodes: hex and decimal both end as signed numbers, and hex data
// keeps its bytes alone while quoted data gains a NUL after each string. So the system-type is the
// single byte 02, while a name of one slash is 2f00.
TEST(IoregCaptures, PropertiesAsPrinted) {
    struct Row {
        const char* file;
        const char* entry;
        const char* key;
        std::string expected;
    };
    const char* mini = "macmini3-1_10.7_ioreg-lw0.txt";
    const char* older = "macbookpro8-3_10.6.6_ioreg-l.txt";
    const char* platform = "macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt";
    const std::vector<Row> rows = {
        // 7335: unsigned 64-bit, kept as its bit pattern.
        {older, "USB Receiver@fd124100 id 0x1000002d3", "locationID", "-49135360"},
        {older, "Root id 0x100000100", "IOMaximumMappedIOByteCount", "536870912"},  // 4: 0x20000000
        {mini, "Root id 0x100000100", "IOMaximumMappedIOByteCount", "536870912"},   // 4
        {older, "MacBookPro8,3 id 0x10000010f", "system-type", "<02>"},            // 30
        // 4001-4020: a string over thirteen lines, and the property after it.
        {mini, "AirPort_Brcm43224Interface id 0x10000026b", "IO80211HardwareVersion",
         "\"vendorid: 0x14e4\\x0Adeviceid: 0x4328\\x0Aradiorev: 0x42055000\\x0Achipnum: 0x4321\\x0A"
         "chiprev: 0x5\\x0Acorerev: 0xc\\x0Aboardid: 0x90\\x0Aboardvendor: 0x106b\\x0Aboardrev: 0x75"
         "\\x0Adriverrev: 0x50a8324\\x0Aucoderev: 0x1fc00a2\\x0Abus: 0x1\\x0A\""},
        {mini, "AirPort_Brcm43224Interface id 0x10000026b", "IO80211RSNDone", "true"},
        // 3960: three NUL-separated strings as text data, each with its NUL.
        {mini, "ARPT@0 id 0x1000001ce", "compatible",
         "<706369313036622c393000706369313465342c3433323800706369636c6173732c30323830303000>"},
        // 4404: text data keeps its bytes (C2 A0 is UTF-8 there, not Mac Roman).
        {mini, "AppleEFINVRAM id 0x1000001ed", "fmm-computer-name",
         "<4d6163206d696e69202d20c2a0537665746c616e6100>"},
        {platform, "MacBookPro12,1 id 0x100000112", "IOInterruptSpecifiers", "[<0900000005000000>]"},  // 7
        {platform, "MacBookPro12,1 id 0x100000112", "name", "<2f00>"},                                 // 20
        {mini, "NVEthernet id 0x10000020b", "IOPowerManagement",
         "{\"MaxPowerState\": 1, \"CurrentPowerState\": 1}"},  // 2976
    };
    std::map<std::string, IoregDump> dumps;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.entry + " " + row.key);
        if (!dumps.count(row.file)) dumps[row.file] = ReadIoreg(Capture(row.file));
        const Node* value = Property(Entry(dumps[row.file], row.entry), row.key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Show(*value), row.expected);
    }
}


TEST(IoregCaptures, OnlyWhatCouldNotBeReadIsWarnedOf) {
    // The dumps printed whole read without a warning.
    for (const char* file : {"macmini3-1_10.7_ioreg-lw0.txt", "macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(WarningLines(ReadIoreg(Capture(file))), std::vector<size_t>{});
    }
    // The older one is cut at 400 columns (a "$" at the cut) and ends inside line 7823: every
    // warning is on one of those lines, the last on the cut entry line.
    std::string text = Capture("macbookpro8-3_10.6.6_ioreg-l.txt");
    std::vector<std::string> lines;
    // The condition lets start equal the size, so a text that ends in a line feed gives a last
    // empty line, and the next step then passes the size and ends the loop. Only the line feed is
    // cut off, so each line keeps its carriage return.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    IoregDump dump = ReadIoreg(text);
    ASSERT_FALSE(dump.warnings.empty());
    for (const auto& warning : dump.warnings) {
        SCOPED_TRACE(std::to_string(warning.line) + ": " + warning.message);
        ASSERT_GE(warning.line, 1u);
        ASSERT_LE(warning.line, lines.size());
        const std::string& line = lines[warning.line - 1];
        // The carriage return is still on the line, so a line cut at the width ends in "$\r". The
        // last line has no such mark, because the text simply stops there; it is let through by
        // its number.
        EXPECT_TRUE(warning.line == 7823 || (line.size() >= 2 && line.substr(line.size() - 2) == "$\r"));
    }
    EXPECT_EQ(dump.warnings.back().line, 7823u);
    EXPECT_EQ(dump.warnings.front().line, 11u);  // IOConsoleUsers, kept as far as it goes
}

TEST(IoregCaptures, LineEndsDoNotMatter) {
    std::string crlf = Capture("macbookpro8-3_10.6.6_ioreg-l.txt");
    std::string lf;
    // Drops a carriage return only where a line feed follows it, so one standing alone inside a
    // line stays. The line feeds are untouched, which keeps the numbering of the lines the same in
    // both texts.
    for (size_t i = 0; i < crlf.size(); ++i)
        if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) lf += crlf[i];
    // Makes sure that something was removed. Otherwise the capture would be compared with itself
    // and the test would pass without showing anything.
    ASSERT_LT(lf.size(), crlf.size());
    IoregDump a = ReadIoreg(crlf), b = ReadIoreg(lf);
    // The sizes are asserted before the loop walks both lists by one index; the same goes for the
    // properties of each entry.
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (size_t i = 0; i < a.entries.size(); ++i) {
        SCOPED_TRACE(a.entries[i].name);
        EXPECT_EQ(a.entries[i].name, b.entries[i].name);
        EXPECT_EQ(a.entries[i].parent, b.entries[i].parent);
        EXPECT_EQ(a.entries[i].classes, b.entries[i].classes);
        ASSERT_EQ(a.entries[i].properties.size(), b.entries[i].properties.size());
        for (size_t k = 0; k < a.entries[i].properties.size(); ++k)
            EXPECT_EQ(Show(a.entries[i].properties[k].second), Show(b.entries[i].properties[k].second));
    }
    // The cuts at 400 columns have to be recognised with and without the carriage return after the
    // "$", or the two lists of lines would differ.
    EXPECT_EQ(WarningLines(a), WarningLines(b));
}

// One entry holding one property printed as `value`, on line 3.
std::string OneProperty(const std::string& value, const std::string& key = "k") {
    return "+-o E  <class C, id 0x1, retain 4>\n  {\n    \"" + key + "\" = " + value + "\n  }\n  \n";
}

// Each printed form has to read without any warning and into exactly one entry.
TEST(IoregValues, EachFormOfPrinting) {
    struct Row {
        const char* name;
        std::string printed;
        std::string expected;
    };
    // Numbers keep their 64 bits, so 18446744073709551615 is -1, and size is judged by value, not
    // by digits. Strings and keys turn from Mac Roman into UTF-8, while text data keeps its bytes.
    // A quote ends a string only where a delimiter follows: <"a"b,c"> is one string, 61 22 62 2c
    // 63, and its NUL. The literal is split before "a" because a C++ hex escape takes in every hex
    // digit after it, so "\xCAa" would be one escape.
    const std::vector<Row> rows = {
        {"decimal", "536870912", "536870912"},
        {"hex", "0x1ec", "492"},
        {"hex in capitals", "0xABCDEF", "11259375"},
        {"zero", "0x0", "0"},
        {"largest decimal", "18446744073709551615", "-1"},
        {"above 2^63 as its bits", "0xfffffffffd124100", "-49135360"},
        {"leading zeros are no digits of size", "0x00000000000000000001", "1"},
        {"yes", "Yes", "true"},
        {"no", "No", "false"},
        {"string", "\"IODefaultMatchCategory\"", "\"IODefaultMatchCategory\""},
        {"blanks kept", "\"  WD-WCAV5  \"", "\"  WD-WCAV5  \""},
        {"empty string", "\"\"", "\"\""},
        {"quotes inside a string alone on its line", "\"say \"hi\" = 1\"", "\"say \\x22hi\\x22 = 1\""},
        {"Mac Roman", "\"\xE5\xCA" "a\x80\xDB\xF0\xFF\"", "\"\xC3\x82\xC2\xA0" "a\xC3\x84\xE2\x82\xAC\xEF\xA3\xBF\xCB\x87\""},
        {"hex data", "<0023DF7f8ea4>", "<0023df7f8ea4>"},
        {"empty data", "<>", "<>"},
        {"text data with its NUL", "<\"Macmini3,1\">", "<4d61636d696e69332c3100>"},
        {"several strings of text data", "<\"a\",\"bc\">", "<6100626300>"},
        {"text data keeps its bytes", "<\"\xC2\xA0x\">", "<c2a07800>"},
        {"text data with a quote and a comma", "<\"a\"b,c\">", "<6122622c6300>"},
        {"dictionary", "{\"Size\"=44,\"Data\"=<00>,\"On\"=Yes}", "{\"Size\": 44, \"Data\": <00>, \"On\": true}"},
        {"empty dictionary", "{}", "{}"},
        {"array", "(0x1,\"io-apic-0\",<09>)", "[1, \"io-apic-0\", <09>]"},
        {"empty array", "()", "[]"},
        {"nested", "({\"k\"=({\"n\"=No},())},{})", "[{\"k\": [{\"n\": false}, []]}, {}]"},
        {"strings in containers end at a delimiter", "(\"a)b\",\"c,d\")", "[\"a)b\", \"c,d\"]"},
        {"Mac Roman keys", "{\"\x8E\"=1}", "{\"\xC3\xA9\": 1}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IoregDump dump = ReadIoreg(OneProperty(row.printed));
        EXPECT_EQ(WarningLines(dump), std::vector<size_t>{});
        ASSERT_EQ(dump.entries.size(), 1u);
        const Node* value = Property(&dump.entries[0], "k");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Show(*value), row.expected);
    }
    // Keys go through the same conversion as strings: the Mac Roman byte 8E is é, in UTF-8 C3 A9.
    // at(0) throws if no entry was read, where plain indexing would be undefined.
    IoregDump key = ReadIoreg(OneProperty("1", "caf\x8E"));
    EXPECT_NE(Property(&key.entries.at(0), "caf\xC3\xA9"), nullptr);
}

std::string Nested(int depth) { return std::string(depth, '(') + std::string(depth, ')'); }

// What cannot be read: the property is left out, or kept with what it holds, with one warning
// on its line.
TEST(IoregValues, WhatCannotBeRead) {
    struct Row {
        const char* name;
        std::string printed;
        // Empty where the property must be missing from the entry; otherwise what is left of the
        // value, in the form Show gives it.
        std::optional<std::string> kept;
        // An empty text means that the row must read without a warning: it marks the edge up to
        // which a value is still whole.
        std::string warning;  // a part of the message
    };
    // A cut number, word or data is dropped, since its start could pass for another value: 0x1234$
    // may have had more digits. A cut container keeps the members known to be whole: in
    // {"a"=1,"b"=2 the comma ends the 1, but the 2 could go on, so only a stays. A stray character
    // inside, unlike a cut, costs the whole value, while a member or item that is merely not shown
    // costs only itself.
    const std::vector<Row> rows = {
        {"nothing shown", "", std::nullopt, "no value shown"},
        {"hex without digits", "(0x,1)", std::nullopt, "0x without digits"},
        {"hex cut before its digits", "0x", std::nullopt, "cut short"},
        {"hex above 64 bits", "0x10000000000000000", std::nullopt, "above 64 bits"},
        {"decimal above 64 bits", "18446744073709551616", std::nullopt, "above 64 bits"},
        {"odd hex data", "<abc>", std::nullopt, "odd number"},
        {"data with no hex", "<0g>", std::nullopt, "no hexadecimal digit"},
        {"unknown word", "Nay", std::nullopt, "neither Yes nor No"},
        {"a word run on", "Nope", std::nullopt, "text after"},
        {"unknown form", "@1", std::nullopt, "unknown form"},
        {"text after the value", "5 5", std::nullopt, "text after"},
        {"stray character in a dictionary", "{\"a\"=1;\"b\"=2}", std::nullopt, "stray"},
        {"key that is no string", "{a=1}", std::nullopt, "key that is no string"},
        {"cut dictionary keeps the members read whole", "{\"a\"=1,\"b\"=2", "{\"a\": 1}", "kept what it holds"},
        {"cut array of dictionaries", "({\"u\"=\"x\",\"v\"=\"y", "[{\"u\": \"x\"}]", "kept what it holds"},
        {"cut dictionary in a dictionary", "{\"a\"=1,\"d\"={\"x\"=2,\"y\"=3", "{\"a\": 1, \"d\": {\"x\": 2}}",
         "kept what it holds"},
        {"cut inside a key", "{\"a\"=Yes,\"kCGSSessi", "{\"a\": true}", "kept what it holds"},
        {"cut data", "<00112", std::nullopt, "cut short"},
        {"cut word", "Ye", std::nullopt, "cut short"},
        {"cut at the terminal's width", "0x1234$", std::nullopt, "cut short"},
        {"whole before the width's mark", "{\"a\"=1}$", "{\"a\": 1}", ""},
        {"member not shown", "{\"a\"=,\"b\"=2}", "{\"b\": 2}", "not shown"},
        {"item not shown", "(,2,)", "[2]", "not shown"},
        {"member printed twice keeps the first", "{\"a\"=1,\"a\"=2}", "{\"a\": 1}", "printed twice"},
        {"64 containers deep", Nested(64), std::string(64, '[') + std::string(64, ']'), ""},
        {"65 containers deep", Nested(65), std::nullopt, "deeper than 64"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IoregDump dump = ReadIoreg(OneProperty(row.printed));
        ASSERT_EQ(dump.entries.size(), 1u);
        const Node* value = Property(&dump.entries[0], "k");
        // Compares the shown form inside an optional, so a property left out and one kept with
        // other contents both fail with a readable difference.
        EXPECT_EQ(value ? std::optional<std::string>(Show(*value)) : std::nullopt, row.kept);
        if (row.warning.empty()) {
            EXPECT_EQ(WarningLines(dump), std::vector<size_t>{});
        } else {
            // Exactly one warning, on the property's own line. The ASSERT also guards the index
            // into the warnings on the next line.
            ASSERT_EQ(WarningLines(dump), std::vector<size_t>{3});
            EXPECT_NE(dump.warnings[0].message.find(row.warning), std::string::npos) << dump.warnings[0].message;
        }
    }
}


// A key printed again keeps its first value, wherever it stands among many: keys are told apart
// by a table once there are more than a few, both among a dictionary's members and among an
// entry's properties.
TEST(IoregValues, AKeyPrintedAgainAmongManyKeepsTheFirst) {
    struct Row {
        int count;  // keys before the one printed again
        int again;  // which of them it repeats
    };
    // The counts pass through 7, 8 and 9 and run up to 5000, and the key repeated is the first,
    // the last or one in between. A fault that shows only on one side of the change to a table, or
    // only for the newest or oldest key, is thus met by some row.
    const Row rows[] = {{1, 0}, {7, 6}, {8, 0}, {8, 7}, {9, 8}, {40, 33}, {5000, 4999}, {5000, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.count) + " keys, then k" + std::to_string(row.again));
        // Builds the same keys three times: as members of one dictionary, as properties on lines
        // of their own, and as Show prints them. For one key repeated, the dictionary is
        // {"k0"=0,"k0"=99} and the expectation {"k0": 0}.
        std::string members = "{", lines;
        std::string expected = "{";
        for (int i = 0; i < row.count; ++i) {
            std::string key = "k" + std::to_string(i);
            // The comma can follow every member, because the repeated key is always added after
            // the last one.
            members += "\"" + key + "\"=" + std::to_string(i) + ",";
            lines += "    \"" + key + "\" = " + std::to_string(i) + "\n";
            expected += std::string(i ? ", " : "") + "\"" + key + "\": " + std::to_string(i);
        }
        const std::string again = "k" + std::to_string(row.again);
        // The repeat carries 99, which none of the repeated keys has as its first value (those are
        // 0, 6, 7, 8, 33 and 4999), so the value kept tells which printing won.
        members += "\"" + again + "\"=99}";
        expected += "}";

        IoregDump inValue = ReadIoreg(OneProperty(members));
        const Node* value = Property(&inValue.entries.at(0), "k");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Show(*value), expected);
        ASSERT_EQ(WarningLines(inValue), std::vector<size_t>{3});
        EXPECT_NE(inValue.warnings[0].message.find("printed twice"), std::string::npos);

        IoregDump inEntry = ReadIoreg("+-o E  <class C, id 0x1, retain 4>\n  {\n" + lines +
                                      "    \"" + again + "\" = 99\n  }\n");
        const auto& properties = inEntry.entries.at(0).properties;
        ASSERT_EQ(properties.size(), size_t(row.count));
        const Node* first = Property(&inEntry.entries[0], again);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Show(*first), std::to_string(row.again));
        // The last property is still the last new key: the repeat was neither added at the end nor
        // moved there.
        EXPECT_EQ(properties.back().first, "k" + std::to_string(row.count - 1));
        EXPECT_EQ(WarningLines(inEntry), std::vector<size_t>{size_t(row.count) + 3});
    }
}

// An entry without its properties, so that the rows on the tree's form compare name, parent and
// classes alone.
struct Shape {
    std::string name, parent;
    std::vector<std::string> classes;
    bool operator==(const Shape& o) const {
        return name == o.name && parent == o.parent && classes == o.classes;
    }
};
void PrintTo(const Shape& s, std::ostream* out) {
    *out << s.name << " <- " << s.parent << " " << testing::PrintToString(s.classes);
}
// Keeps the order of the dump, so the expectations also pin that entries are listed in the order
// they were first printed.
std::vector<Shape> Shapes(const IoregDump& dump) {
    std::vector<Shape> shapes;
    for (const auto& e : dump.entries) shapes.push_back({e.name, e.parent, e.classes});
    return shapes;
}

TEST(IoregTree, EntriesNamesAndParents) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<Shape> expected;
        std::vector<size_t> warnings;
    };
    // The parent is the nearest entry above that stands further left: D, at column 4 like B, goes
    // back to A at column 2. A repeated id adds no entry, but its new children hang from the
    // first: Other goes below IONetworkStack. The number given to an entry without an id counts
    // the entries before it, ids or not, so the cut IOHIDSystem, the third, is #3.
    // IOEthernetInterface is listed with its ancestors, while an entry without a readable class
    // has none.
    const std::vector<Row> rows = {
        {"depth from the column of +-o",
         "+-o Root  <class IORegistryEntry, id 0x100, retain 9>\n"
         "  +-o A  <class IOService, id 0x101, retain 5>\n"
         "  | +-o B  <class IOService, id 0x102, retain 5>\n"
         "  |   +-o C  <class IOService, id 0x103, retain 5>\n"
         "  | +-o D  <class IOService, id 0x104, retain 5>\n"
         "  +-o E  <class IOService, id 0x105, retain 5>\n",
         {{"Root id 0x100", "", {"IORegistryEntry"}},
          {"A id 0x101", "Root id 0x100", {"IOService"}},
          {"B id 0x102", "A id 0x101", {"IOService"}},
          {"C id 0x103", "B id 0x102", {"IOService"}},
          {"D id 0x104", "A id 0x101", {"IOService"}},
          {"E id 0x105", "Root id 0x100", {"IOService"}}},
         {}},
        {"systems before 10.6 print no id: a counter keeps repeated names apart",
         "+-o Root  <class IORegistryEntry, retain 9>\n"
         "  +-o IOHIDInterface  <class IOHIDInterface, registered, matched, active, busy 0, retain 6>\n"
         "  +-o IOHIDInterface  <class IOHIDInterface, registered, matched, active, busy 0, retain 6>\n"
         "  +-o Plain  <class IOService>\n",
         {{"Root #1", "", {"IORegistryEntry"}},
          {"IOHIDInterface #2", "Root #1", {"IOHIDInterface"}},
          {"IOHIDInterface #3", "Root #1", {"IOHIDInterface"}},
          {"Plain #4", "Root #1", {"IOService"}}},
         {}},
        {"an entry printed below a second provider is the same entry",
         "+-o Root  <class IORegistryEntry, id 0x100, retain 9>\n"
         "  +-o en0  <class IOEthernetInterface, id 0x200, retain 5>\n"
         "  | +-o IONetworkStack  <class IONetworkStack, id 0x300, retain 5>\n"
         "  |   +-o Client  <class IOUserClient, id 0x301, retain 5>\n"
         "  +-o en1  <class IOEthernetInterface, id 0x201, retain 5>\n"
         "    +-o IONetworkStack  <class IONetworkStack, id 0x300, retain 5>\n"
         "      | {\n"
         "      |   \"IOClass\" = \"IONetworkStack\"\n"
         "      | }\n"
         "      +-o Client  <class IOUserClient, id 0x301, retain 5>\n"
         "      +-o Other  <class IOUserClient, id 0x302, retain 5>\n",
         {{"Root id 0x100", "", {"IORegistryEntry"}},
          {"en0 id 0x200", "Root id 0x100", {"IOEthernetInterface", "IONetworkInterface", "IOService"}},
          {"IONetworkStack id 0x300", "en0 id 0x200", {"IONetworkStack"}},
          {"Client id 0x301", "IONetworkStack id 0x300", {"IOUserClient"}},
          {"en1 id 0x201", "Root id 0x100", {"IOEthernetInterface", "IONetworkInterface", "IOService"}},
          {"Other id 0x302", "IONetworkStack id 0x300", {"IOUserClient"}}},
         {}},
        {"a partial dump (-c Class) from the root down",
         "+-o Root  <class IORegistryEntry, id 0x100, retain 9>\n"
         "  +-o MacBookPro5,5  <class IOPlatformExpertDevice, id 0x110, registered, retain 30>\n"
         "    +-o en0  <class IOEthernetInterface, id 0x200, retain 5>\n"
         "        {\n"
         "          \"IOPrimaryInterface\" = Yes\n"
         "        }\n",
         {{"Root id 0x100", "", {"IORegistryEntry"}},
          {"MacBookPro5,5 id 0x110", "Root id 0x100", {"IOPlatformExpertDevice", "IOService"}},
          {"en0 id 0x200", "MacBookPro5,5 id 0x110", {"IOEthernetInterface", "IONetworkInterface", "IOService"}}},
         {}},
        {"a capture cut inside an entry line keeps the entry, without a class",
         "+-o Root  <class IORegistryEntry, id 0x100, retain 9>\r\n"
         "  +-o A  <class IOService, id 0x101, retain 5>\r\n"
         "    +-o IOHIDSystem  <class",
         {{"Root id 0x100", "", {"IORegistryEntry"}},
          {"A id 0x101", "Root id 0x100", {"IOService"}},
          {"IOHIDSystem #3", "A id 0x101", {}}},
         {3}},
        {"lines of another kind are skipped",
         "$ ioreg -l\n"
         "+-o Root  <class IORegistryEntry, id 0x100, retain 9>\n"
         "  | {\n"
         "  |   \"IOKitBuildVersion\" = \"Darwin Kernel Version 9.8.0: Wed Jul 15 16:57:01 PDT 2009\"\n"
         "  |   garbage\n"
         "  | }\n",
         {{"Root id 0x100", "", {"IORegistryEntry"}}},
         {1, 5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IoregDump dump = ReadIoreg(row.text);
        EXPECT_EQ(Shapes(dump), row.expected);
        EXPECT_EQ(WarningLines(dump), row.warnings);
    }
}

// Follows one text through what can befall properties: one before any entry, a repeated key, a
// string over several lines, one cut by the next property, and one that runs to the end of the
// text.
TEST(IoregTree, PropertiesBelongToTheirEntry) {
    IoregDump dump = ReadIoreg(
        "\"early\" = 1\n"                                            // 1: before any entry
        "+-o Root  <class IORegistryEntry, id 0x100, retain 9>\n"
        "  | {\n"
        "  |   \"a\" = 1\n"
        "  |   \"a\" = 2\n"                                           // 5: printed twice
        "  |   \"text\" = \"first\n"                                  // 6: over three lines
        "second \"line\" here\n"
        "\"\n"
        "  |   \"cut\" = \"never ends\n"                              // 9: cut by the next property
        "  |   \"b\" = Yes\n"
        "  | }\n"
        "  | \n"
        "  +-o Child  <class IOService, id 0x101, retain 5>\n"
        "      {\n"
        "        \"c\" = \"runs to the end of the text\n"              // 15
        "more\n");
    ASSERT_EQ(dump.entries.size(), 2u);
    std::vector<std::string> root, child;
    for (const auto& [key, value] : dump.entries[0].properties) root.push_back(key + " " + Show(value));
    for (const auto& [key, value] : dump.entries[1].properties) child.push_back(key + " " + Show(value));
    EXPECT_EQ(root, (std::vector<std::string>{"a 1", "text \"first\\x0Asecond \\x22line\\x22 here\\x0A\"", "b true"}));
    // The child's only property never ends, so nothing of it is kept; the entry itself stays.
    EXPECT_EQ(child, std::vector<std::string>{});
    // An unfinished string is warned of on the line where its property begins, 9 and 15, not where
    // the end was found missing.
    EXPECT_EQ(WarningLines(dump), (std::vector<size_t>{1, 5, 9, 15}));
}

// Framebuffers, IODisplayConnect and what is below it, in the tree's shape the 10.7 Mac mini
// prints.
TEST(IoregDisplays, OnePerFramebufferWithADisplayBelowItsConnection) {
    struct Row {
        const char* name;
        std::string tree;  // entries below a root, one per line: column, class
        std::vector<std::string> displays;  // "id mask entry"
    };
    // Turns the short tree into ioreg's text: the indent becomes the column of +-o, and the class
    // serves as the name too. Ids count the lines from 2, the root being 1, so the sixth line is
    // 0x7. The count is written in decimal digits after the 0x, which keeps the ids distinct. A
    // blank line has no column and must not occur in a tree.
    auto dump = [](const std::string& tree) {
        std::string text = "+-o Root  <class IORegistryEntry, id 0x1, retain 9>\n";
        std::istringstream lines(tree);
        std::string line;
        int id = 2;
        while (std::getline(lines, line)) {
            size_t column = line.find_first_not_of(' ');
            std::string cls = line.substr(column);
            text += std::string(column, ' ') + "+-o " + cls + "  <class " + cls + ", id 0x" +
                    std::to_string(id++) + ", retain 5>\n";
        }
        return text;
    };
    // A framebuffer counts once something stands below an IODisplayConnect of its own; the
    // connection alone is not enough, and a second one adds nothing. Displays are numbered from 1
    // in registry order, skipping framebuffers without one, and display n has bit n - 1 of the
    // mask: the second has id 2 and mask 2.
    const std::vector<Row> rows = {
        {"a framebuffer with a display",
         "  NVDA\n    IODisplayConnect\n      AppleDisplay\n",
         {"1 1 NVDA id 0x2"}},
        {"a connection with nothing below it is no display",
         "  NVDA\n    IODisplayConnect\n    IOFramebufferUserClient\n",
         {}},
        {"two, in registry order; the display's class is not asked",
         "  ATIFramebuffer\n    IODisplayConnect\n      AppleBacklightDisplay\n"
         "  AppleIntelFramebuffer\n    IOFramebufferI2CInterface\n"
         "  ATIFramebuffer\n    IODisplayConnect\n      SomeVendorDisplay\n",
         {"1 1 ATIFramebuffer id 0x2", "2 2 ATIFramebuffer id 0x7"}},
        {"a display below something else than a connection",
         "  NVDA\n    IOFramebufferI2CInterface\n      AppleDisplay\n",
         {}},
        {"two displays on one framebuffer make one",
         "  NVDA\n    IODisplayConnect\n      AppleDisplay\n    IODisplayConnect\n      AppleDisplay\n",
         {"1 1 NVDA id 0x2"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IoregDump read = ReadIoreg(dump(row.tree));
        std::vector<std::string> displays;
        for (const auto& d : read.displays)
            displays.push_back(std::to_string(d.id) + " " + std::to_string(d.openGLMask) + " " + d.registryEntry);
        EXPECT_EQ(displays, row.displays);
    }
    std::string many;
    for (int i = 0; i < 40; ++i) many += "  NVDA\n    IODisplayConnect\n      AppleDisplay\n";
    IoregDump read = ReadIoreg(dump(many));
    // Each display needs a bit of its own in a 32-bit mask, so of forty framebuffers the first 32
    // count. The last of them has the top bit, 0x80000000.
    ASSERT_EQ(read.displays.size(), 32u);
    EXPECT_EQ(read.displays.back().openGLMask, 0x80000000u);
    EXPECT_EQ(read.displays.back().id, 32u);
    EXPECT_EQ(WarningLines(read), std::vector<size_t>{0});
}

TEST(IoregRoot, ConsoleUserAndDarwinVersion) {
    struct Row {
        const char* name;
        std::string rootProperties;
        std::optional<std::string> shortName, fullName;
        std::optional<int> darwin;
    };
    // The first argument is either empty or a whole member with its comma, so a session can also
    // be made that says nothing about the console.
    auto session = [](const char* onConsole, const char* user, const char* full) {
        return std::string("{") + onConsole + "\"kCGSSessionUserNameKey\"=\"" + user +
               "\",\"kCGSessionLongUserNameKey\"=\"" + full + "\"}";
    };
    // A session that says Yes wins over its place in the list. If the sessions say No there is no
    // console user, but if they do not say at all, the first is taken. The Darwin version is the
    // number before the first dot, 9 for 9.8.0, and one of six digits is refused. Values of
    // another kind leave the fact empty.
    const std::vector<Row> rows = {
        {"the session on the console",
         "\"IOConsoleUsers\" = (" + session("\"kCGSSessionOnConsoleKey\"=No,", "a", "A") + "," +
             session("\"kCGSSessionOnConsoleKey\"=Yes,", "b", "B") + ")",
         "b", "B", std::nullopt},
        {"none on the console",
         "\"IOConsoleUsers\" = (" + session("\"kCGSSessionOnConsoleKey\"=No,", "a", "A") + ")",
         std::nullopt, std::nullopt, std::nullopt},
        {"sessions that do not say",
         "\"IOConsoleUsers\" = (" + session("", "a", "A") + "," + session("", "b", "B") + ")",
         "a", "A", std::nullopt},
        {"names in Mac Roman", "\"IOConsoleUsers\" = (" + session("", "j\x9Frg", "J\x9Frg M\x9Fller") + ")",
         "j\xC3\xBCrg", "J\xC3\xBCrg M\xC3\xBCller", std::nullopt},
        {"not a list", "\"IOConsoleUsers\" = " + session("", "a", "A"), std::nullopt, std::nullopt,
         std::nullopt},
        {"Darwin 9", "\"IOKitBuildVersion\" = \"Darwin Kernel Version 9.8.0: Wed Jul 15 16:57:01 PDT 2009; root:xnu-1228.15.4~1/RELEASE_PPC\"",
         std::nullopt, std::nullopt, 9},
        {"Darwin 23", "\"IOKitBuildVersion\" = \"Darwin Kernel Version 23.4.0: Fri Mar 15 00:10:42 PDT 2024\"",
         std::nullopt, std::nullopt, 23},
        {"no version number", "\"IOKitBuildVersion\" = \"Darwin Kernel Version x\"", std::nullopt,
         std::nullopt, std::nullopt},
        {"a number too long", "\"IOKitBuildVersion\" = \"Darwin Kernel Version 123456.0\"", std::nullopt,
         std::nullopt, std::nullopt},
        {"not a string", "\"IOKitBuildVersion\" = 11", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IoregDump dump = ReadIoreg("+-o Root  <class IORegistryEntry, id 0x1, retain 9>\n  | {\n  |   " +
                                   row.rootProperties + "\n  | }\n");
        // None of these shapes is a reading error: a fact that cannot be taken from a readable
        // property stays empty without a warning.
        EXPECT_EQ(WarningLines(dump), std::vector<size_t>{});
        EXPECT_EQ(dump.consoleShortName, row.shortName);
        EXPECT_EQ(dump.consoleFullName, row.fullName);
        EXPECT_EQ(dump.darwinMajor, row.darwin);
    }
    // Only the root's: IOResources carries the same list on the 10.7 Mac mini.
    IoregDump elsewhere = ReadIoreg(
        "+-o IOResources  <class IOResources, id 0x2, retain 9>\n  | {\n  |   \"IOConsoleUsers\" = (" +
        session("", "a", "A") + ")\n  |   \"IOKitBuildVersion\" = \"Darwin Kernel Version 11.0.0\"\n  | }\n");
    // This entry comes first and has no parent, so neither of these is enough to make an entry the
    // root whose properties are asked.
    EXPECT_EQ(elsewhere.consoleShortName, std::nullopt);
    EXPECT_EQ(elsewhere.darwinMajor, std::nullopt);
}

TEST(IoregSniffing, LooksLikeIoreg) {
    struct Row {
        const char* name;
        std::string text;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"a dump", "+-o Root  <class IORegistryEntry, id 0x100000100, retain 12>\n  | {\n", true},
        {"CRLF", "+-o Root  <class IORegistryEntry, retain 10>\r\n", true},
        {"a partial dump", "+-o MacBookPro12,1  <class IOPlatformExpertDevice, id 0x100000112, registered>\n", true},
        {"a byte-order mark and a line in front", "\xEF\xBB\xBFioreg -l output:\n\n+-o Root  <class IORegistryEntry>\n", true},
        {"sysctl", "hw.ncpu: 2\nhw.memsize = 4294967296\n", false},
        {"vm_stat", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: 5\n", false},
        {"JSON", "{\"ioRegistry\": {\"entries\": []}}\n", false},
        {"empty", "", false},
        {"an entry line without its class", "+-o Root\n", false},
        {"the entry too far down", "1\n2\n3\n4\n5\n6\n7\n8\n+-o Root  <class IORegistryEntry>\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LooksLikeIoreg(row.text), row.expected);
    }
}

TEST(IoregLimits, WhatOneTextMayMakeItHold) {
    std::string huge((size_t(64) << 20) + 1, ' ');
    huge.replace(0, 52, "+-o Root  <class IORegistryEntry, id 0x1, retain 9>\n");
    IoregDump tooLarge = ReadIoreg(huge);
    EXPECT_TRUE(tooLarge.entries.empty());
    EXPECT_EQ(WarningLines(tooLarge), std::vector<size_t>{0});

    // Values of all properties together: a list of 2^20 numbers is more than one dump may hold.
    std::string list = "(";
    // The loop writes 2^20 numbers and the line after it one more, so the list is over the limit
    // even without counting the list itself. The whole property is then left out, not shortened,
    // and its entry remains.
    for (size_t i = 0; i < (size_t(1) << 20); ++i) list += "0,";
    list += "0)";
    IoregDump tooMany = ReadIoreg(OneProperty(list));
    ASSERT_FALSE(tooMany.entries.empty());
    EXPECT_EQ(Property(&tooMany.entries[0], "k"), nullptr);
    ASSERT_FALSE(tooMany.warnings.empty());
    EXPECT_NE(tooMany.warnings[0].message.find("more values"), std::string::npos);

    // A text of nothing but unreadable lines keeps 1000 warnings and counts the rest.
    std::string junk;
    for (int i = 0; i < 1500; ++i) junk += "junk\n";
    IoregDump noisy = ReadIoreg(junk);
    ASSERT_EQ(noisy.warnings.size(), 1001u);
    EXPECT_EQ(noisy.warnings.back().line, 0u);
    EXPECT_EQ(noisy.warnings.back().message, "500 more lines could not be read");
}

}  // namespace
