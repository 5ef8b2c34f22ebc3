// The reader of a System Report's JSON form (`system_profiler -json`): how it is told apart from
// a machine file and other JSON, what it finds on which line in small made-up reports, and that
// the MacBook Pro 8,3's `.spx` (tests/captures/) written as JSON finds what the `.spx` finds.
#include "macos/sources/described/formats/SystemReport/SystemProfilerJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macos/sources/described/formats/Formats.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"
#include "tests/support/Captures.h"
#include "tests/support/ReportJson.h"

// Found by argument lookup, for whole values compared in optionals and lists.
namespace macos::described {
bool operator==(const ReportValue& a, const ReportValue& b) { return a.text == b.text && a.line == b.line; }
bool operator==(const ReportAddress& a, const ReportAddress& b) {
    return a.interface == b.interface && a.address == b.address;
}
bool operator==(const ReportDrive& a, const ReportDrive& b) {
    return a.bsdName == b.bsdName && a.serial == b.serial && a.line == b.line;
}
bool operator==(const SourceWarning& a, const SourceWarning& b) {
    return a.line == b.line && a.message == b.message;
}
std::ostream& operator<<(std::ostream& out, const ReportValue& v) {
    return out << '"' << v.text << "\"@" << v.line;
}
std::ostream& operator<<(std::ostream& out, const ReportAddress& a) {
    return out << a.interface << "=" << a.address;
}
std::ostream& operator<<(std::ostream& out, const ReportDrive& d) {
    out << "drive@" << d.line << " ";
    if (d.bsdName) out << *d.bsdName;
    out << " ";
    if (d.serial) out << *d.serial;
    return out;
}
std::ostream& operator<<(std::ostream& out, const SourceWarning& w) {
    return out << w.line << ": " << w.message;
}

}  // namespace macos::described

namespace {
using namespace macos::described;
using Fact = ReportFact;

TEST(SystemProfilerJsonTest, FormatByTopLevelKeys) {
    struct Case {
        const char* name;
        std::string text;
        Format expected;
    };
    const Case cases[] = {
        {"data types", "{\"SPHardwareDataType\": [], \"SPSoftwareDataType\": []}",
         Format::SystemProfilerJson},
        {"a byte-order mark and blanks", "\xEF\xBB\xBF \r\n{ \"SPNVMeDataType\" : [] }",
         Format::SystemProfilerJson},
        {"an unknown key first", "{\"x\": {\"a\": \"]}\"}, \"SPUSBDataType\": []}",
         Format::SystemProfilerJson},
        {"a data type nested only", "{\"x\": {\"SPHardwareDataType\": []}}", Format::Unknown},
        {"a machine file", "{\"pageSize\": 4096}", Format::MachineFile},
        {"a machine file with a data type", "{\"SPHardwareDataType\": [], \"sysctl\": {}}",
         Format::MachineFile},
        {"an empty object", "{}", Format::MachineFile},
        {"neither", "{\"name\": \"x\", \"version\": 2}", Format::Unknown},
        {"not a data type: no DataType", "{\"SPHardware\": []}", Format::Unknown},
        {"not a data type: a blank", "{\"SP Hardware DataType\": []}", Format::Unknown},
        {"not a data type: nothing between", "{\"SPDataType\": []}", Format::Unknown},
        {"an array", "[{\"SPHardwareDataType\": []}]", Format::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatOf(c.text), c.expected);
    }
}

TEST(SystemProfilerJsonTest, ATextOfNeitherKindIsRefusedWithItsKeys) {
    struct Case {
        const char* name;
        std::string text;
        SourceWarning expected;
    };
    const std::string neither = "a JSON object, but neither a machine file nor a System Report: ";
    const Case cases[] = {
        {"two keys", "\n{\n  \"name\": \"x\",\n  \"version\": {\"gestalt\": 1}\n}",
         {3, neither + "its keys are \"name\", \"version\""}},
        {"many keys", "{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"h\":8}",
         {1, neither + "its keys are \"a\", \"b\", \"c\", \"d\", \"e\", \"f\" and 2 more"}},
        {"no JSON", "Dear support,\n",
         {0, "not a machine file, nor ioreg, sysctl, sw_vers, vm_stat or System Profiler output"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourceWarning reason = NoFormatReason(c.text);
        EXPECT_EQ(reason.line, c.expected.line);
        EXPECT_EQ(reason.message, c.expected.message);
    }
}

// What a report states, each value with its line.
struct Found {
    std::vector<std::pair<Fact, ReportValue>> facts;
    std::vector<ReportAddress> addresses;
    std::vector<ReportDrive> drives;
    std::vector<SourceWarning> warnings;
};

std::vector<std::pair<Fact, ReportValue>> FactsOf(const SystemReport& report) {
    std::vector<std::pair<Fact, ReportValue>> facts;
    for (size_t i = 0; i < size_t(Fact::Count); ++i)
        if (report.facts[i]) facts.push_back({Fact(i), *report.facts[i]});
    return facts;
}

TEST(SystemProfilerJsonTest, WhatAReportStatesOnWhichLine) {
    struct Case {
        const char* name;
        std::string text;
        Found expected;
    };
    const Case cases[] = {
        {"overview facts, numbers as numbers and as strings",
         "{\n"
         "  \"SPHardwareDataType\" : [\n"
         "    {\n"
         "      \"machine_model\" : \"Mac14,2\",\n"
         "      \"number_processors\" : \"proc 12:0:8:4\",\n"
         "      \"physical_memory\" : \"16 GB\",\n"
         "      \"unknown_key\" : [1, 2]\n"
         "    }\n"
         "  ],\n"
         "  \"SPSoftwareDataType\" : [{\"os_version\" : \"macOS 13.4 (22F66)\",\n"
         "    \"user_name\" : \"Ann (ann)\"}],\n"
         "  \"SPHardwareDataType2\" : [{\"machine_model\" : \"Other1,1\"}]\n"
         "}\n",
         {{{Fact::ModelIdentifier, {"Mac14,2", 4}},
           {Fact::SystemVersion, {"macOS 13.4 (22F66)", 10}},
           {Fact::UserName, {"Ann (ann)", 11}},
           {Fact::Memory, {"16 GB", 6}},
           {Fact::TotalCores, {"proc 12:0:8:4", 5}}},
          {}, {}, {}}},
        {"an integer, the line of a value apart from its key",
         "{\"SPHardwareDataType\": [{\"number_processors\":\n4\n, \"bus_speed\": 1.5}]}",
         {{{Fact::TotalCores, {"4", 2}}},
          {},
          {},
          {{3, "SPHardwareDataType bus_speed is neither a string nor a number, skipped"}}}},
        {"an address and drives",
         "{\"SPNetworkDataType\": [{\"interface\": \"en0\",\n"
         "  \"Ethernet\": {\"MAC Address\": \"00:14:51:61:ef:08\"}}],\n"
         "\"SPSerialATADataType\": [{\"_items\": [\n"
         "  {\"bsd_name\": \"disk0\",\n"
         "   \"device_serial\": \"  S1\"},\n"
         "  {\"device_model\": \"DVD\"}]}],\n"
         "\"SPUSBDataType\": [{\"_items\": [{\"bsd_name\": \"disk2\", \"serial_num\": \"U2\"},\n"
         "  {\"serial_num\": \"not a drive\"}]}]}",
         {{},
          {{"en0", {"00:14:51:61:ef:08", 2}}},
          {{ReportValue{"disk0", 4}, ReportValue{"  S1", 5}, 4},
           {std::nullopt, std::nullopt, 6},
           {ReportValue{"disk2", 7}, ReportValue{"U2", 7}, 7}},
          {}}},
        {"cut short: what comes before the break",
         "{\"SPHardwareDataType\": [{\"machine_model\": \"MacBookPro8,3\",\n\"serial_number\": \"C0",
         {{{Fact::ModelIdentifier, {"MacBookPro8,3", 1}}},
          {},
          {},
          {{2, "the report breaks off here (syntax error while parsing value - invalid string: "
               "missing closing quote; last read: '\"C0'); what comes before it is read"}}}},
        {"a key given twice",
         "{\"SPHardwareDataType\": [{\"machine_model\": \"A1,1\"}],\n\"SPHardwareDataType\": []}",
         {{{Fact::ModelIdentifier, {"A1,1", 1}}},
          {},
          {},
          {{2, "the report breaks off here (the key \"SPHardwareDataType\" appears twice in one "
               "object); what comes before it is read"}}}},
        {"no object", "[1]", {{}, {}, {}, {{1, "not a System Report: no JSON object"}}}},
        {"no JSON", "\x01", {{}, {}, {}, {{1, "not a System Report: no JSON object"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SystemReport report = ReadSystemProfilerJson(c.text);
        EXPECT_EQ(FactsOf(report), c.expected.facts);
        EXPECT_EQ(report.addresses, c.expected.addresses);
        EXPECT_EQ(report.drives, c.expected.drives);
        EXPECT_EQ(report.warnings, c.expected.warnings);
    }
}

TEST(SystemProfilerJsonTest, TheCaptureAsJsonFindsWhatItsSpxFinds) {
    const std::string spx = testing_support::CaptureText("macbookpro8-3_10.6.6_system_profiler.spx");
    ASSERT_FALSE(spx.empty());
    const std::string json = testing_support::ReportJsonOfSpx(spx);
    ASSERT_FALSE(json.empty());
    ASSERT_EQ(FormatOf(json), Format::SystemProfilerJson);
    SystemReport fromXml = ReadSystemProfilerXml(spx), fromJson = ReadSystemProfilerJson(json);
    // Lines only the JSON form gives; the rest is the same.
    auto facts = FactsOf(fromJson);
    for (auto& [fact, value] : facts) {
        EXPECT_GT(value.line, 0u);
        value.line = 0;
    }
    EXPECT_EQ(facts, FactsOf(fromXml));
    for (auto& a : fromJson.addresses) a.address.line = 0;
    EXPECT_EQ(fromJson.addresses, fromXml.addresses);
    for (auto& d : fromJson.drives) {
        d.line = 0;
        if (d.bsdName) d.bsdName->line = 0;
        if (d.serial) d.serial->line = 0;
    }
    EXPECT_EQ(fromJson.drives, fromXml.drives);
    EXPECT_EQ(fromJson.warnings, fromXml.warnings);
    EXPECT_FALSE(fromJson.drives.empty());
}

}  // namespace
