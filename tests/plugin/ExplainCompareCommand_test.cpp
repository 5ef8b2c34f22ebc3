// --explain and --compare as a person runs them: the exit statuses, the usage errors, and the
// lines support sends on, on the Mac mini's captures and on a copy with its disk's serial changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {
namespace fs = std::filesystem;
using testing_support::CapturePath;
using testing_support::Quoted;

// Quiet, with standard error joined to the output.
testing_support::CommandResult PluginHost(const std::string& arguments) {
    return testing_support::RunPluginHost("-q " + arguments, true);
}

class ExplainCompareCommandTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = folder_.path();
        for (const char* side : {"old", "new"}) {
            fs::create_directories(root_ + "/" + side);
            for (const char* name : {"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"})
                fs::copy_file(CapturePath(name), root_ + "/" + side + "/" + name);
        }
        // The disk replaced: its serial, wherever the ioreg capture prints it (line 3128 among them).
        std::string ioreg = root_ + "/new/macmini3-1_10.7_ioreg-lw0.txt";
        std::string changed = testing_support::ReadFile(ioreg);
        size_t replaced = 0;
        for (size_t at; (at = changed.find("081202FB1B00LGG9SHYF")) != std::string::npos; ++replaced)
            changed.replace(at, 20, "S4Y0Q09Y");
        ASSERT_GT(replaced, 0u);
        testing_support::WriteFile(ioreg, changed);
    }
    std::string Side(const char* side) const { return Quoted(root_ + "/" + side); }
    testing_support::TemporaryFolder folder_;
    std::string root_;
};

TEST_F(ExplainCompareCommandTest, StatusesAndUsageErrors) {
    const std::string mini = " --machine " + Quoted(CapturePath("macmini3-1_10.7_ioreg-lw0.txt")) +
                             " --machine " + Quoted(CapturePath("macmini3-1_10.7_sysctl.txt"));
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string contains;
    };
    const Case cases[] = {
        {"explain MachineID", mini + " --explain MachineID", 0,
         "\n  digest: 0E7953E195CD31562E0673F945D2B6E7\n"},
        {"explain names the capture line", mini + " --explain HardDiscSerial", 0,
         "macmini3-1_10.7_ioreg-lw0.txt:3128 (entry \"IOAHCIBlockStorageDevice id 0x100000233\""},
        {"explain an unknown method", mini + " --explain Nothing", 2, "Nothing"},
        {"explain without a call", mini + " --explain", 2, "--explain needs at least one CALL"},
        {"explain in a watch", mini + " --explain --every 1 MachineID", 2, "cannot be combined"},
        {"explain and compare", " --explain --compare a b", 2, "cannot be combined"},
        {"compare a changed disk", "--compare " + Side("old") + " " + Side("new"), 1,
         "disk serial changed: 081202FB1B00LGG9SHYF → S4Y0Q09Y; platform serial, model and "
         "processor name unchanged"},
        {"compare the same machine", "--compare " + Side("old") + " " + Side("old"), 0, ""},
        {"compare one machine", "--compare " + Side("old"), 2, "--compare needs OLD and NEW"},
        {"compare with --machine", mini + " --compare " + Side("old") + " " + Side("new"), 2,
         "no --machine or --sysroot"},
        {"compare a machine that cannot be loaded", "--compare /nonexistent " + Side("new"), 2,
         "/nonexistent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = PluginHost(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        // An empty text here means no output at all. It needs its own branch because searching for
        // an empty string succeeds in any output.
        if (c.contains.empty())
            EXPECT_EQ(run.output, "");
        else
            EXPECT_NE(run.output.find(c.contains), std::string::npos) << run.output;
    }
}

TEST_F(ExplainCompareCommandTest, CompareInJsonNamesOnlyWhatChanged) {
    auto run = PluginHost("--json --compare " + Side("old") + " " + Side("new"));
    EXPECT_EQ(run.status, 1);
    // With exceptions off, text that is not JSON gives a discarded value, and the next check can
    // then print the output.
    auto document = nlohmann::json::parse(run.output, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << run.output;
    std::vector<std::string> calls;
    for (const auto& difference : document["differences"]) calls.push_back(difference["call"]);
    // One changed serial shows up twice, since MachineID is a digest over pieces that include the
    // disk serial. The order is checked too.
    EXPECT_EQ(calls, (std::vector<std::string>{"HardDiscSerial", "MachineID"}));
}

}  // namespace

namespace {

// A fact read from a line ioreg cut at the terminal's width says so where it came from, and a
// dictionary cut before the key a call looks up says it was cut, not that the Mac had no such key.
TEST(ExplainCutLinesTest, AFactOnACutLineSaysSo) {
    const std::string book = CapturePath("macbookpro8-3_10.6.6_ioreg-l.txt");
    testing_support::TemporaryFolder folder;
    // A disk whose characteristics line was cut at 62 columns (its "$" the 62nd), before its serial.
    const std::string cut = folder.Write(
        "cut.txt",
        "+-o Root  <class IORegistryEntry, id 0x100000100, retain 10>\n"
        "  +-o disk@0  <class IOBlockStorageDevice, id 0x100000200, retain 9>\n"
        "    | {\n"
        "    |   \"Device Characteristics\" = {\"Product Name\"=\"SSD\",\"Ser$\n"
        "    | }\n"
        "    | \n"
        "    +-o IOBlockStorageDriver  <class IOBlockStorageDriver, id 0x100000300, retain 8>\n");
    struct Case {
        const char* name;
        std::string arguments;
        std::string expected;  // a line of the explanation
    };
    const Case cases[] = {
        {"the console user's line, cut at 400 columns", "--machine " + book + " --explain UserName",
         "    from: " + book + ":11, line 11 cut at 400 columns\n"},
        {"a line that stood whole says nothing of a cut", "--machine " + book + " --explain MacSerialNumber",
         "    from: " + book + ":28 (entry \"MacBookPro8,3 id 0x10000010f\", property \"IOPlatformSerialNumber\")\n"},
        {"a dictionary cut before the key", "--machine " + cut + " --explain HardDiscSerial",
         "    answer: \"Device Characteristics\" cut at 62 columns, without \"Serial Number\" before the cut\n"},
        {"and where it came from", "--machine " + cut + " --explain HardDiscSerial",
         "key \"Serial Number\"), line 4 cut at 62 columns\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = PluginHost(c.arguments);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    }
}

}  // namespace
