// What changed between two machines, through the built plugin: pairs made from the Mac mini's
// ioreg and sysctl captures with one fact changed at a time (the capture copied into a folder
// and one value replaced), each naming exactly the answers that differ, and MachineID's pieces
// in plain words; an identical pair, and this machine against its own description, compare
// equal.
#include "cli/Compare.h"

#include <cstdio>
#include <sstream>

#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/live/LiveMachine.h"
#include "tests/support/CaptureTest.h"
#include "tests/support/Captures.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace testing_support;

void Replace(std::string& text, const std::string& from, const std::string& to) {
    size_t count = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++count;
    }
    EXPECT_GT(count, 0u) << from;
}

// A folder holding the Mac mini's two captures, one value of either replaced; removed with it.
class CaptureFolder {
  public:
    explicit CaptureFolder(const std::vector<std::pair<std::string, std::string>>& replaced = {}) {
        if (folder_.path().empty()) return;
        for (const char* file : {"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"}) {
            std::string text = ReadFile(CapturePath(file));
            for (const auto& [from, to] : replaced)
                if (text.find(from) != std::string::npos) Replace(text, from, to);
            folder_.Write(file, text);
        }
    }
    const std::string& path() const { return folder_.path(); }

  private:
    TemporaryFolder folder_;
};

struct Compared {
    int status;
    std::string out, err;
};

Compared Compare(const std::string& old, const std::string& now,
                 const std::vector<std::string>& calls = {}, bool json = false) {
    FILE* out = std::tmpfile();
    testing::internal::CaptureStderr();
    Compared result{cli::RunCompare(old, now, calls, SITQX_PLUGIN_PATH, {}, json, out), "", ""};
    result.err = testing::internal::GetCapturedStderr();
    std::rewind(out);
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, out)) result.out.append(buffer, got);
    std::fclose(out);
    return result;
}

// The calls the text names as different: the start of each line not indented.
std::vector<std::string> CallsNamed(const std::string& text) {
    std::vector<std::string> calls;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != ' ') calls.push_back(line.substr(0, line.find(": ")));
    return calls;
}

class CompareTest : public CaptureTest {};

TEST_F(CompareTest, OneFactChangedAtATime) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> replaced;
        std::vector<std::string> differing;
        std::string pieces;  // MachineID's pieces, when it differs
    };
    const Case cases[] = {
        // ioreg lines 3117 and 3128: the disk's serial
        {"disk serial",
         {{"081202FB1B00LGG9SHYF", "S4Y0Q09Y"}},
         {"HardDiscSerial", "MachineID"},
         "  disk serial changed: 081202FB1B00LGG9SHYF \u2192 S4Y0Q09Y; platform serial, model and "
         "processor name unchanged"},
        // ioreg line 30
        {"platform serial",
         {{"\"IOPlatformSerialNumber\" = \"YM9034YS19X\"", "\"IOPlatformSerialNumber\" = \"YM0000AA11B\""}},
         {"MacSerialNumber", "MachineID"},
         "  platform serial changed: YM9034YS19X \u2192 YM0000AA11B; disk serial, model and "
         "processor name unchanged"},
        // ioreg line 33
        {"model",
         {{"\"model\" = <\"Macmini3,1\">", "\"model\" = <\"Macmini4,1\">"}},
         {"MacModel", "MachineID"},
         "  model changed: Macmini3,1 \u2192 Macmini4,1; disk serial, platform serial and processor "
         "name unchanged"},
        // ioreg line 2985: the primary interface's controller
        {"primary address",
         {{"\"IOMACAddress\" = <0023df7f8ea4>", "\"IOMACAddress\" = <0023df7f8ea5>"}},
         {"MACAddress", "MACAddressString"},
         ""},
        // sysctl lines 89 and 95: 4 GB, too large for "ram " and "lram", so LogicalRAM fails
        {"memory",
         {{"hw.memsize = 2147483648", "hw.memsize = 4294967296"},
          {"hw.memsize: 2147483648", "hw.memsize: 4294967296"}},
         {"PhysicalRAM", "LogicalRAM"},
         ""},
    };
    CaptureFolder old;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFolder now(c.replaced);
        Compared result = Compare(old.path(), now.path());
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(CallsNamed(result.out), c.differing) << result.out;
        if (!c.pieces.empty()) {
            EXPECT_NE(result.out.find("\n" + c.pieces + "\n"), std::string::npos) << result.out;
        }
        ExpectNothingLeft();
    }
}

TEST_F(CompareTest, IdenticalMachinesCompareEqual) {
    CaptureFolder old, now;
    Compared result = Compare(old.path(), now.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
}

// Each side's answer with where it came from, and the pieces in JSON.
TEST_F(CompareTest, ProvenanceOfEachSide) {
    CaptureFolder old;
    CaptureFolder now(std::vector<std::pair<std::string, std::string>>{{"081202FB1B00LGG9SHYF", "S4Y0Q09Y"}});
    Compared text = Compare(old.path(), now.path(), {"HardDiscSerial"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "HardDiscSerial: \"081202FB1B00LGG9SHYF\" (UTF-8) \u2192 \"S4Y0Q09Y\" (UTF-8)\n"
                        "  old: " + old.path() + "/macmini3-1_10.7_ioreg-lw0.txt:3128 (entry "
                        "\"IOAHCIBlockStorageDevice id 0x100000233\", property \"Device "
                        "Characteristics\", key \"Serial Number\")\n"
                        "  new: " + now.path() + "/macmini3-1_10.7_ioreg-lw0.txt:3128 (entry "
                        "\"IOAHCIBlockStorageDevice id 0x100000233\", property \"Device "
                        "Characteristics\", key \"Serial Number\")\n");

    Compared json = Compare(old.path(), now.path(), {"HardDiscSerial", "MacModel", "MachineID"}, true);
    EXPECT_EQ(json.status, 1);
    auto document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["equal"], false);
    ASSERT_EQ(document["differences"].size(), 2u);
    EXPECT_EQ(document["differences"][0]["call"], "HardDiscSerial");
    EXPECT_EQ(document["differences"][0]["new"]["value"]["text"], "S4Y0Q09Y");
    EXPECT_EQ(document["differences"][0]["new"]["source"]["line"], 3128);
    EXPECT_EQ(document["differences"][1]["call"], "MachineID");
    EXPECT_EQ(document["machineID"]["pieces"][0]["changed"], true);
    EXPECT_EQ(document["machineID"]["pieces"][1]["changed"], false);
}

// Trouble is status 2, as diff gives it, with one line naming what failed.
TEST_F(CompareTest, Trouble) {
    CaptureFolder old;
    Compared missing = Compare(old.path(), "/nonexistent/capture.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("/nonexistent/capture.txt"), std::string::npos) << missing.err;
    Compared unknown = Compare(old.path(), old.path(), {"NoSuchMethod"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("NoSuchMethod"), std::string::npos) << unknown.err;
}

// This machine against its own description compares equal on the facts that stay put between
// two reads.
TEST_F(CompareTest, LiveAgainstItsDescription) {
    macos::InstallLiveMachine();
    std::string described = macos::described::WriteMachineFile(macos::DescribeMachineInForce());
    TemporaryFolder folder;
    const std::string path = folder.Write("live.json", described);
    ASSERT_FALSE(path.empty());
    const std::vector<std::string> steady = {
        "MacModel", "MacSerialNumber", "MacUUID", "MACAddress", "HardDiscSerial", "MachineID",
        "ProcessorCount", "ProcessorCount(1)", "PhysicalRAM", "ShortUsername", "UserName",
        "HostName", "CPUBrandString"};
    Compared result = Compare("live", path, steady);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
}

}  // namespace
