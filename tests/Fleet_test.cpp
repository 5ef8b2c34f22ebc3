// A fleet's units and the Macs of each, over folders made in the test: how captures group by the
// Mac they state, which Mac a file that states none joins, and what each record is named.
#include "macos/sources/described/assembly/Fleet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Archives.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace macos::described;
using testing_support::TemporaryFolder;

// A machine file stating one Mac's platform entry: its serial number (and model, where given).
std::string Mac(const std::string& serial, const std::string& model = "Macmini3,1") {
    return R"({"ioRegistry": {"entries": [{"name": "P", "classes": ["IOPlatformExpertDevice", "IOService"],
               "properties": {"model": ")" +
           model + R"(", "IOPlatformSerialNumber": ")" + serial + R"("}}]}})";
}
const std::string kNoMac = "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: 100.\n";
const std::string kNoCapture = "a note a person left beside the captures\n";

struct Record {
    std::string name;
    std::vector<std::string> files;  // relative to the fleet's folder
    std::vector<std::string> warnings;  // those that name files of no Mac, relative
    bool operator==(const Record& other) const {
        return name == other.name && files == other.files && warnings == other.warnings;
    }
};

std::ostream& operator<<(std::ostream& out, const Record& record) {
    out << record.name << " [";
    for (const auto& file : record.files) out << file << " ";
    out << "] {";
    for (const auto& warning : record.warnings) out << warning << " ";
    return out << "}";
}

// Every record of the fleet, unit by unit, with paths made relative to `top`.
std::vector<Record> RecordsOf(const std::vector<std::string>& dirs, const std::string& top) {
    auto relative = [&top](std::string text) {
        for (size_t at; (at = text.find(top + "/")) != std::string::npos;) text.erase(at, top.size() + 1);
        return text;
    };
    std::vector<Record> records;
    FleetUnits units = ListFleetUnits(dirs);
    EXPECT_FALSE(units.error) << *units.error;
    for (const auto& unit : units.units) {
        FleetUnitRead read = ReadFleetUnit(unit);
        EXPECT_FALSE(read.error) << *read.error;
        for (const auto& mac : read.macs) {
            Record record{mac.name, {}, {}};
            for (const auto& file : mac.files) record.files.push_back(relative(file));
            for (const auto& warning : mac.loaded.warnings)
                if (warning.find("of none") != std::string::npos) record.warnings.push_back(relative(warning));
            records.push_back(record);
        }
    }
    return records;
}

TEST(FleetTest, EachMacIsOneRecordNamedByItsNearestFolder) {
    const std::string none = ": states no Mac of its own, and stands beside several: of none of them";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // below the fleet's folder "fleet"
        std::vector<Record> expected;
    };
    const Case cases[] = {
        {"a folder a Mac",
         {{"a/ioreg.json", Mac("S1")}, {"a/vm_stat.txt", kNoMac}, {"b/report.json", Mac("S2")}},
         {{"a", {"fleet/a/ioreg.json", "fleet/a/vm_stat.txt"}, {}}, {"b", {"fleet/b/report.json"}, {}}}},
        {"a report's files in folders of their own",
         {{"r/ioreg/ioreg.json", Mac("S1")}, {"r/sysctl/sysctl.txt", "hw.ncpu: 2\n"}, {"r/vm/vm_stat.txt", kNoMac}},
         {{"r", {"fleet/r/ioreg/ioreg.json", "fleet/r/sysctl/sysctl.txt", "fleet/r/vm/vm_stat.txt"}, {}}}},
        {"two Macs in one folder",
         {{"x/a.json", Mac("S1")}, {"x/b.json", Mac("S2")}},
         {{"x#S1", {"fleet/x/a.json"}, {}}, {"x#S2", {"fleet/x/b.json"}, {}}}},
        {"a file of no Mac beside two",
         {{"x/a.json", Mac("S1")}, {"x/b.json", Mac("S2")}, {"x/vm_stat.txt", kNoMac}},
         {{"x#S1", {"fleet/x/a.json"}, {"fleet/x/vm_stat.txt" + none}},
          {"x#S2", {"fleet/x/b.json"}, {"fleet/x/vm_stat.txt" + none}}}},
        {"a file of no Mac joins the one Mac of its nearest folder",
         {{"x/m1/a.json", Mac("S1")}, {"x/m1/vm_stat.txt", kNoMac}, {"x/m2/b.json", Mac("S2")}},
         {{"x/m1", {"fleet/x/m1/a.json", "fleet/x/m1/vm_stat.txt"}, {}}, {"x/m2", {"fleet/x/m2/b.json"}, {}}}},
        {"up to the first folder that holds a Mac",
         {{"x/m1/a.json", Mac("S1")}, {"x/m1/logs/deep/vm_stat.txt", kNoMac}, {"x/m2/b.json", Mac("S2")}},
         {{"x/m1", {"fleet/x/m1/a.json", "fleet/x/m1/logs/deep/vm_stat.txt"}, {}},
          {"x/m2", {"fleet/x/m2/b.json"}, {}}}},
        {"the same Mac in two units stays two records",
         {{"old/a.json", Mac("S1")}, {"new/a.json", Mac("S1")}},
         {{"new", {"fleet/new/a.json"}, {}}, {"old", {"fleet/old/a.json"}, {}}}},
        {"captures of no Mac are one Mac", {{"x/vm_stat.txt", kNoMac}, {"x/sysctl.txt", "hw.ncpu: 2\n"}},
         {{"x", {"fleet/x/sysctl.txt", "fleet/x/vm_stat.txt"}, {}}}},
        {"a lone capture takes the fleet's name", {{"a.json", Mac("S1")}, {"notes.txt", kNoCapture}},
         {{"fleet", {"fleet/a.json"}, {}}}},
        {"lone captures take their serials too", {{"a.json", Mac("S1")}, {"b.json", Mac("S2")}},
         {{"fleet#S1", {"fleet/a.json"}, {}}, {"fleet#S2", {"fleet/b.json"}, {}}}},
        {"without a serial, the first file's name", {{"a.txt", kNoMac}, {"b.txt", kNoMac}},
         {{"fleet#a.txt", {"fleet/a.txt"}, {}}, {"fleet#b.txt", {"fleet/b.txt"}, {}}}},
        {"a folder of no capture gives no record", {{"docs/notes.txt", kNoCapture}, {"a/x.json", Mac("S1")}},
         {{"a", {"fleet/a/x.json"}, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder top;
        for (const auto& [path, text] : c.files) top.Write("fleet/" + path, text);
        EXPECT_EQ(RecordsOf({top.Path("fleet")}, top.path()), c.expected);
    }
}

TEST(FleetTest, WithSeveralFoldersEachNameBeginsWithItsFolder) {
    TemporaryFolder top;
    top.Write("one/a/x.json", Mac("S1"));
    top.Write("one/y.json", Mac("S2"));
    top.Write("two/b/x.json", Mac("S3"));
    std::vector<Record> records = RecordsOf({top.Path("one"), top.Path("two")}, top.path());
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.name);
    EXPECT_EQ(names, (std::vector<std::string>{top.Path("one") + "/a", top.Path("one"), top.Path("two") + "/b"}));
}

// An archive is a unit as the folder it holds is: its Macs named by the folders inside it.
TEST(FleetTest, AnArchiveIsTheFolderItHolds) {
    if (!testing_support::CanMakeArchives()) GTEST_SKIP() << "this build reads no archives";
    TemporaryFolder top;
    top.Write("fleet/bundle.zip", testing_support::MakeArchive(
                                      "zip", {{"ioreg.json", Mac("S1")}, {"logs/vm_stat.txt", kNoMac}}));
    top.Write("fleet/two.tar.gz", testing_support::MakeArchive(
                                      "tar.gz", {{"a/x.json", Mac("S1")}, {"b/x.json", Mac("S2")}}));
    EXPECT_EQ(RecordsOf({top.Path("fleet")}, top.path()),
              (std::vector<Record>{
                  {"bundle.zip", {"fleet/bundle.zip/ioreg.json", "fleet/bundle.zip/logs/vm_stat.txt"}, {}},
                  {"two.tar.gz/a", {"fleet/two.tar.gz/a/x.json"}, {}},
                  {"two.tar.gz/b", {"fleet/two.tar.gz/b/x.json"}, {}}}));
}

TEST(FleetTest, WhatCannotBeReadIsCountedAndNamed) {
    TemporaryFolder top;
    top.Write("fleet/a/x.json", Mac("S1"));
    // Looks like sysctl output, yet nothing in it can be read as a fact.
    top.Write("fleet/a/broken.txt", "hw.optional.sse: 1\n");
    top.Write("fleet/a/notes.txt", kNoCapture);
    FleetUnits units = ListFleetUnits({top.Path("fleet")});
    ASSERT_FALSE(units.error);
    ASSERT_EQ(units.units.size(), 1u);
    FleetUnitRead read = ReadFleetUnit(units.units.front());
    ASSERT_FALSE(read.error) << *read.error;
    EXPECT_EQ(read.filesRead, 1u);
    EXPECT_EQ(read.unreadable, 1u);
    EXPECT_EQ(read.passedOver, 1u);
    ASSERT_EQ(read.macs.size(), 1u);
    bool named = false;
    for (const auto& warning : read.macs.front().loaded.warnings)
        named = named || warning.find(top.Path("fleet/a/broken.txt")) == 0;
    EXPECT_TRUE(named);
}

// A unit whose only captures cannot be read has no record to name them in: its error does.
TEST(FleetTest, AUnitOfCapturesThatCannotBeReadIsNamed) {
    TemporaryFolder top;
    top.Write("fleet/a/x.json", Mac("S1"));
    top.Write("fleet/b/broken.txt", "hw.optional.sse: 1\n");
    top.Write("fleet/c/notes.txt", kNoCapture);
    FleetUnits units = ListFleetUnits({top.Path("fleet")});
    ASSERT_FALSE(units.error);
    ASSERT_EQ(units.units.size(), 3u);
    FleetUnitRead broken = ReadFleetUnit(units.units[1]);
    EXPECT_EQ(broken.unreadable, 1u);
    EXPECT_TRUE(broken.macs.empty());
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(broken.error->find(top.Path("fleet/b/broken.txt")), 0u) << *broken.error;
    FleetUnitRead notes = ReadFleetUnit(units.units[2]);
    EXPECT_FALSE(notes.error) << *notes.error;
    EXPECT_EQ(notes.passedOver, 1u);
}

// A file that states two Macs (two reports pasted into one) is read into no record: a warning in
// its unit's records, counted as could not be read; alone in its unit, the unit's error.
TEST(FleetTest, AFileOfTwoMacsIsPassedOver) {
    const std::string twoReports =
        "Hardware:\n\n    Hardware Overview:\n\n      Model Identifier: PowerMac11,2\n"
        "      Serial Number (system): CK54202SR6V\n\n"
        "Hardware:\n\n    Hardware Overview:\n\n      Model Identifier: Macmini3,1\n"
        "      Serial Number (system): YM9034YS19X\n";
    TemporaryFolder top;
    top.Write("fleet/a/x.json", Mac("S1"));
    top.Write("fleet/a/two.txt", twoReports);
    top.Write("fleet/b/two.txt", twoReports);
    FleetUnits units = ListFleetUnits({top.Path("fleet")});
    ASSERT_FALSE(units.error);
    ASSERT_EQ(units.units.size(), 2u);
    const std::string warning = ": states 2 different Macs, line 6 the serial number CK54202SR6V and line 13 YM9034YS19X; skipped";
    struct Case {
        const char* name;
        size_t unit;
        size_t macs;
    };
    const Case cases[] = {{"beside another Mac's file", 0, 1}, {"alone in its unit", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FleetUnit& unit = units.units[c.unit];
        FleetUnitRead read = ReadFleetUnit(unit);
        EXPECT_EQ(read.unreadable, 1u);
        ASSERT_EQ(read.macs.size(), c.macs);
        const std::string line = unit.path + "/two.txt" + warning;
        if (c.macs == 0) {
            ASSERT_TRUE(read.error);
            EXPECT_EQ(*read.error, line);
            continue;
        }
        EXPECT_FALSE(read.error) << *read.error;
        EXPECT_EQ(read.macs.front().files, std::vector<std::string>{unit.path + "/x.json"});
        EXPECT_EQ(read.macs.front().loaded.warnings, std::vector<std::string>{line});
    }
}

TEST(FleetTest, AFleetFolderThatIsNoFolderIsTheError) {
    TemporaryFolder top;
    std::string file = top.Write("file.json", Mac("S1"));
    for (const std::string& dir : {file, top.Path("missing")}) {
        SCOPED_TRACE(dir);
        FleetUnits units = ListFleetUnits({dir});
        ASSERT_TRUE(units.error);
        EXPECT_EQ(units.error->find(dir + ": "), 0u) << *units.error;
    }
}

}  // namespace
