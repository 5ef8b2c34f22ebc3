// The builds table as the program holds it: a build's version is the table's where the table
// gives it one, exactly as written; a build it gives two versions, or does not hold, gives none
// (its letters are never read). And the rows compiled in are the rows of data/macos-builds.tsv.
#include "macos/sources/described/facts/BuildVersions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/Captures.h"

namespace {

using macos::described::BuildRowOnLine;
using macos::described::FindBuild;
using macos::described::VersionNumbers;
using macos::described::VersionOfBuild;

std::string Text(const std::optional<VersionNumbers>& version) {
    if (!version) return "none";
    return std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
           std::to_string(version->bugFix);
}

TEST(BuildVersionsTest, AVersionOnlyWhereTheTableGivesOne) {
    struct Case {
        const char* name;
        const char* build;
        const char* expected;
    };
    const Case cases[] = {
        {"a release of two numbers is bug-fix 0", "11A511", "10.7.0"},
        {"a model's own build", "10J3210", "10.6.6"},
        {"a build with a letter at its end", "9L31a", "10.5.8"},
        {"the first public build", "4K78", "10.0.0"},
        {"a minor number above 9", "17G65", "10.13.6"},
        {"after 10", "23E224", "14.4.1"},
        {"a security response's build", "22F770820d", "13.4.1"},
        {"its sources give two versions", "21A559", "none"},
        {"two versions, a model's build", "16F2073", "none"},
        {"its sources disagree on the Darwin version alone", "12F2501", "10.8.5"},
        {"not in the table, though its letters look like 10.7's", "11A999", "none"},
        {"letters in another case", "11a511", "none"},
        {"a build and more", "11A511 ", "none"},
        {"nothing", "", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(VersionOfBuild(c.build)), c.expected);
    }
}

// Every build of the file is one row, on the line of its first row; a row marked as two
// versions is one whose note says so.
TEST(BuildVersionsTest, TheRowsAreTheFilesRows) {
    std::ifstream file(testing_support::CapturesFolder() + "/../../data/macos-builds.tsv");
    ASSERT_TRUE(file) << "data/macos-builds.tsv";
    std::string line;
    std::map<std::string, uint32_t> firstLine;
    std::map<std::string, bool> disputed;
    uint32_t number = 0;
    while (std::getline(file, line)) {
        if (++number == 1 || line.empty()) continue;
        std::string build = line.substr(0, line.find('\t'));
        firstLine.emplace(build, number);
        if (line.find("DISAGREE version") != std::string::npos) disputed[build] = true;
    }
    EXPECT_EQ(firstLine.size(), macos::described::kBuildRowCount);
    for (const auto& [build, at] : firstLine) {
        SCOPED_TRACE(build);
        const auto* row = FindBuild(build);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->line, at);
        EXPECT_EQ(row->twoVersions, disputed.count(build) > 0);
        EXPECT_EQ(BuildRowOnLine(at), row);
    }
}

}  // namespace
