// Loading described machines: the format chosen by content, how the facts of several files
// merge, what a file may make the process read, and the one-line errors and warnings that name
// the file and the line.
#include "macos/described/Import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "macos/described/MachineFile.h"
#include "tests/support/CaptureText.h"
#include "tests/support/OpenWatch.h"

namespace {
using namespace macos::described;
namespace fs = std::filesystem;

std::string Capture(const std::string& name) { return std::string(SITQX_TEST_CAPTURES) + "/" + name; }

// A folder of files made for one test, removed after it.
class Files {
  public:
    Files() : root_(fs::temp_directory_path() / ("import_test." + std::to_string(getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~Files() { fs::remove_all(root_); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / name, std::ios::binary) << text;
        return (root_ / name).string();
    }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

  private:
    fs::path root_;
};

TEST(ImportTest, FormatByContent) {
    struct Case {
        const char* name;
        std::string text;
        Format expected;
    };
    const Case cases[] = {
        {"a machine file", "{\"pageSize\": 4096}", Format::MachineFile},
        {"vm_stat", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\n", Format::VmStat},
        {"sw_vers", "ProductName:\tMac OS X\nProductVersion:\t10.6.6\n", Format::SwVers},
        {"sysctl", "hw.ncpu: 2\n", Format::Sysctl},
        {"sysctl after uname -v", "Darwin Kernel Version 11.0.0: x\nhw.ncpu = 2\n", Format::Sysctl},
        {"prose", "Dear support,\nmy licence stopped working.\n", Format::Unknown},
        {"empty", "", Format::Unknown},
        {"binary", std::string("\x7F" "ELF\x01\x02\x00", 7), Format::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatOf(c.text), c.expected);
    }
    const std::pair<const char*, Format> captures[] = {
        {"macmini3-1_10.7_ioreg-lw0.txt", Format::Ioreg},
        {"macbookpro8-3_10.6.6_ioreg-l.txt", Format::Ioreg},
        {"macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt", Format::Ioreg},
        {"macmini3-1_10.7_sysctl.txt", Format::Sysctl},
        {"macbookpro18-1_14.4.1_sysctl-a.txt", Format::Sysctl},
        {"intel-mac_vm_stat.txt", Format::VmStat},
    };
    for (const auto& [name, format] : captures) {
        SCOPED_TRACE(name);
        std::string reason;
        auto text = ReadBoundedFile(Capture(name), reason);
        ASSERT_TRUE(text) << reason;
        EXPECT_EQ(FormatOf(*text), format);
    }
}

// A capture that passed through an old Mac's editor ends its lines with CR alone, one from
// Windows with CRLF, and one pasted together from both with any mix: every format reads each the
// same, the facts, the warnings and their line numbers, and the errors.
TEST(ImportTest, EveryLineEndReadsAlike) {
    const std::pair<const char*, std::string> inputs[] = {
        {"ioreg -lw0", testing_support::CaptureText("macmini3-1_10.7_ioreg-lw0.txt")},
        {"ioreg -l", testing_support::CaptureText("macbookpro8-3_10.6.6_ioreg-l.txt")},
        {"ioreg -rd1", testing_support::CaptureText("macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt")},
        {"sysctl", testing_support::CaptureText("macmini3-1_10.7_sysctl.txt")},
        {"sysctl -a", testing_support::CaptureText("macbookpro18-1_14.4.1_sysctl-a.txt")},
        {"vm_stat", testing_support::CaptureText("intel-mac_vm_stat.txt")},
        {"sw_vers", "ProductName:\tMac OS X\nProductVersion:\t10.6.6\nBuildVersion:\t10J567\n"},
        {"sysctl with bad lines", "hw.ncpu: 2\nnot a line\nhw.memsize: many\nkern.hostname: mini\n"},
        {"ioreg with a string over lines",
         "+-o Root  <class IORegistryEntry, id 0x100000100, retain 10>\n"
         "  {\n    \"IOKitBuildVersion\" = \"Darwin Kernel Version 11.0.0:\n    root\"\n"
         "    \"bad\n  }\n"},
        {"a machine file", "{\n  \"pageSize\": 4096,\n  \"freePages\": 12,\n  \"hostName\": \"mini\"\n}\n"},
        {"a machine file with a bad value", "{\n  \"pageSize\": 4096,\n  \"freePages\": -1\n}\n"},
        {"a machine file cut short", "{\n  \"pageSize\": 4096,\n  \"freePages\":"},
        {"a machine file with a number ending a line", "{\n\"x\": [1,\n2\n],\n\"pageSize\": true}\n"},
    };
    auto withEnds = [](std::string text, const std::vector<std::string>& ends) {
        std::string lf = std::regex_replace(text, std::regex("\r\n"), "\n"), out;
        size_t next = 0;
        for (char c : lf) {
            if (c != '\n') {
                out += c;
            } else {
                out += ends[next++ % ends.size()];
            }
        }
        return out;
    };
    auto reading = [](const std::string& text) {
        Imported read = ReadDescription(text);
        std::ostringstream out;
        if (read.error) out << "error " << read.error->line << ": " << read.error->message << "\n";
        for (const auto& warning : read.warnings) out << warning.line << ": " << warning.message << "\n";
        out << int(read.versionOrigin) << "\n" << WriteMachineFile(read.machine, read.ioKitClasses);
        return out.str();
    };
    const std::pair<const char*, std::vector<std::string>> ends[] = {
        {"CRLF", {"\r\n"}}, {"CR", {"\r"}}, {"mixed", {"\n", "\r\n", "\r", "\r\n", "\n"}}};
    for (const auto& [name, text] : inputs) {
        ASSERT_FALSE(text.empty()) << name;
        std::string expected = reading(withEnds(text, {"\n"}));
        for (const auto& [endsName, lineEnds] : ends) {
            SCOPED_TRACE(std::string(name) + ", " + endsName);
            EXPECT_EQ(reading(withEnds(text, lineEnds)), expected);
        }
    }
}

// Two files of one kind say the same facts as exactly: the later one wins, as it would over any
// earlier file.
TEST(ImportTest, OfTwoFilesOfOneKindTheLaterWins) {
    struct Case {
        const char* name;
        std::string earlier, later;
        const char* expected;  // a machine file
    };
    const Case cases[] = {
        {"two sw_vers", "ProductName:\tMac OS X\nProductVersion:\t10.6.6\n",
         "ProductName:\tMac OS X\nProductVersion:\t10.6.8\n",
         R"({"gestalt": {"sys1": 10, "sys2": 6, "sys3": 8, "sysv": 4200}})"},
        {"two kernel releases", "kern.osrelease: 10.8.0\n", "kern.osrelease: 11.0.0\n",
         R"({"gestalt": {"sys1": 10, "sys2": 7, "sys3": 0, "sysv": 4208}})"},
        {"two vm_stat", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: 10.\n",
         "Mach Virtual Memory Statistics: (page size of 16384 bytes)\nPages free: 20.\n",
         R"({"pageSize": 16384, "freePages": 20})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported merged;
        Merge(merged, ReadDescription(c.earlier));
        Merge(merged, ReadDescription(c.later));
        EXPECT_EQ(WriteMachineFile(merged.machine), WriteMachineFile(ReadMachineFile(c.expected).machine));
    }
}

// The display with the menu bar is the one Mac OS X lists first: an ioreg dump's main display is
// its first.
TEST(ImportTest, TheMainDisplayOfADumpIsItsFirst) {
    const std::string text =
        "+-o Root  <class IORegistryEntry, id 0x1, retain 9>\n"
        "  +-o ATIFramebuffer  <class ATIFramebuffer, id 0x2, retain 5>\n"
        "    +-o IODisplayConnect  <class IODisplayConnect, id 0x3, retain 5>\n"
        "      +-o AppleDisplay  <class AppleDisplay, id 0x4, retain 5>\n"
        "  +-o NVDA  <class NVDA, id 0x5, retain 5>\n"
        "    +-o IODisplayConnect  <class IODisplayConnect, id 0x6, retain 5>\n"
        "      +-o AppleDisplay  <class AppleDisplay, id 0x7, retain 5>\n";
    Imported read = ReadDescription(text);
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.machine.displays.size(), 2u);
    EXPECT_EQ(read.machine.displays[0].registryEntry, "ATIFramebuffer id 0x2");
    EXPECT_EQ(read.machine.mainDisplay, read.machine.displays[0].id);
    EXPECT_NE(read.machine.mainDisplay, read.machine.displays[1].id);
}

// Merging two files given as machine files, with the version origin each would have.
TEST(ImportTest, LaterFactsWin) {
    struct Case {
        const char* name;
        const char* earlier;
        VersionOrigin earlierOrigin;
        const char* later;
        VersionOrigin laterOrigin;
        const char* expected;
    };
    const Case cases[] = {
        {"single facts are replaced", R"({"pageSize": 4096, "hostName": "a", "userShortName": "u"})",
         VersionOrigin::None, R"({"pageSize": 16384, "hostName": "b"})", VersionOrigin::None,
         R"({"pageSize": 16384, "userShortName": "u", "hostName": "b"})"},
        {"selectors and sysctl names one by one",
         R"({"gestalt": {"ramm": 1, "mclk": 2}, "sysctl": {"hw.ncpu": 1, "hw.logicalcpu": 1}})", VersionOrigin::None,
         R"({"gestalt": {"ramm": 3}, "sysctl": {"hw.ncpu": 4}})", VersionOrigin::None,
         R"({"gestalt": {"ramm": 3, "mclk": 2}, "sysctl": {"hw.ncpu": 4, "hw.logicalcpu": 1}})"},
        {"an exact version is not replaced by one from a Darwin version",
         R"({"gestalt": {"sys1": 10, "sys2": 6, "sys3": 6, "sysv": 4198}})", VersionOrigin::ProductVersion,
         R"({"gestalt": {"sys1": 10, "sys2": 6, "sys3": 0, "sysv": 4192, "ramm": 8}})", VersionOrigin::DarwinMajor,
         R"({"gestalt": {"sys1": 10, "sys2": 6, "sys3": 6, "sysv": 4198, "ramm": 8}})"},
        {"an exact version replaces the whole inferred one",
         R"({"gestalt": {"sys1": 10, "sys2": 7, "sys3": 0, "sysv": 4208}})", VersionOrigin::DarwinMajor,
         R"({"gestalt": {"sys1": 11, "sys2": 2, "sys3": 3}})", VersionOrigin::ProductVersion,
         R"({"gestalt": {"sys1": 11, "sys2": 2, "sys3": 3}})"},
        {"registry entries by name, in place, new ones after",
         R"({"ioRegistry": {"entries": [{"name": "root"}, {"name": "a", "properties": {"x": 1}}, {"name": "b"}]}})",
         VersionOrigin::None,
         R"({"ioRegistry": {"entries": [{"name": "c"}, {"name": "a", "properties": {"y": 2}}]}})", VersionOrigin::None,
         R"({"ioRegistry": {"entries": [{"name": "root"}, {"name": "a", "properties": {"y": 2}}, {"name": "b"},
                                         {"name": "c"}]}})"},
        {"lists are replaced whole; an empty one says nothing",
         R"({"displays": [{"id": 1}, {"id": 2}], "mainDisplay": 1, "renderers": [{"displayMask": 1}]})",
         VersionOrigin::None, R"({"displays": [{"id": 3}], "renderers": []})", VersionOrigin::None,
         R"({"displays": [{"id": 3}], "mainDisplay": 1, "renderers": [{"displayMask": 1}]})"},
        {"files one by one", R"({"files": {"/a": "1", "/b": "2"}})", VersionOrigin::None,
         R"({"files": {"/b": "3"}})", VersionOrigin::None, R"({"files": {"/a": "1", "/b": "3"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported merged;
        Imported earlier = ReadMachineFile(c.earlier), later = ReadMachineFile(c.later);
        ASSERT_FALSE(earlier.error || later.error);
        earlier.versionOrigin = c.earlierOrigin;
        later.versionOrigin = c.laterOrigin;
        Merge(merged, std::move(earlier));
        Merge(merged, std::move(later));
        EXPECT_EQ(WriteMachineFile(merged.machine), WriteMachineFile(ReadMachineFile(c.expected).machine));
    }
}

TEST(ImportTest, OnlyRegularFilesWithinTheLimit) {
    Files files;
    std::string regular = files.Write("sysctl.txt", "hw.ncpu: 2\n");
    std::string large = files.Path("large.txt");
    {
        std::ofstream(large, std::ios::binary) << "x";
        fs::resize_file(large, kMostFileBytes + 1);
    }
    std::string limit = files.Path("limit.txt");
    {
        std::ofstream(limit, std::ios::binary) << "x";
        fs::resize_file(limit, kMostFileBytes);
    }
    std::string fifo = files.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string fifoLink = files.Path("fifo-link");
    ASSERT_EQ(symlink(fifo.c_str(), fifoLink.c_str()), 0);
    // Opening a device can have effects, and opening a FIFO wakes a writer waiting on it: neither
    // is opened, only found to be no regular file.
    testing_support::OpenWatch opened(files.Path(""));
    bool device = mknod(files.Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> expected;
        const char* reason;
    };
    const Case cases[] = {
        {"a regular file", regular, std::string("hw.ncpu: 2\n"), ""},
        {"a file of the limit exactly", limit, "x" + std::string(kMostFileBytes - 1, '\0'), ""},
        {"a file just over the limit", large, std::nullopt, "larger than 16 MiB"},
        {"a FIFO, which is not waited on", fifo, std::nullopt, "not a regular file"},
        {"a link to a FIFO", fifoLink, std::nullopt, "not a regular file"},
        {"a device of the folder", files.Path("null"), std::nullopt,
         device ? "not a regular file" : "No such file"},
        {"a folder", files.Path(""), std::nullopt, "not a regular file"},
        {"a device", "/dev/zero", std::nullopt, "not a regular file"},
        {"a missing file", files.Path("missing"), std::nullopt, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_EQ(ReadBoundedFile(c.path, reason), c.expected);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    if (opened.Works()) {
        EXPECT_EQ(opened.Opened(), (std::set<std::string>{"sysctl.txt", "limit.txt"}));
    }
}

TEST(ImportTest, AFileThatCannotBeLoadedLoadsNothing) {
    Files files;
    std::string good = files.Write("good.txt", "hw.ncpu: 2\n");
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // the error line, after the folder
    };
    const Case cases[] = {
        {"no known format", "Dear support,\n", "bad.txt: not a machine file, nor ioreg, sysctl, sw_vers or vm_stat output"},
        {"a machine file with a wrong type", "{\n\"pageSize\": true}", "bad.txt:2: \"pageSize\" must be a whole number from 0 to 4294967295"},
        {"a machine file that is cut short", "{\"pageSize\": 4", "bad.txt:1: "},
        {"a known format with nothing to read", "hw.optional.sse: 1\nmachdep.cpu.family: 6\n",
         "bad.txt: nothing in it can be read as a fact of the machine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = files.Write("bad.txt", c.text);
        LoadedMachine loaded = LoadMachineFiles({good, bad});
        ASSERT_TRUE(loaded.error);
        std::string folder = files.Path("");
        EXPECT_EQ(loaded.error->substr(0, folder.size()), folder);
        EXPECT_EQ(loaded.error->substr(folder.size(), c.expected.size()), c.expected);
        EXPECT_EQ(loaded.error->find('\n'), std::string::npos);
        EXPECT_TRUE(loaded.machine.sysctlIntegers.empty());
        EXPECT_TRUE(loaded.warnings.empty());
    }
    // A machine file that states nothing is a machine on which every query fails.
    std::string empty = files.Write("empty.json", "{}");
    LoadedMachine nothing = LoadMachineFiles({empty});
    EXPECT_FALSE(nothing.error);
    EXPECT_TRUE(nothing.warnings.empty());
    LoadedMachine missing = LoadMachineFiles({files.Path("nowhere.txt")});
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(*missing.error, files.Path("nowhere.txt") + ": cannot be read: No such file or directory");
}

TEST(ImportTest, WarningsNameFileAndLine) {
    Files files;
    std::string sysctl = files.Write("sysctl.txt", "hw.ncpu: 2\ngarbage\n");
    std::string vmstat = files.Write("vm.txt", "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: x.\n");
    LoadedMachine loaded = LoadMachineFiles({sysctl, vmstat});
    ASSERT_FALSE(loaded.error);
    EXPECT_EQ(loaded.warnings, (std::vector<std::string>{sysctl + ":2: not a sysctl line, skipped",
                                                         vmstat + ":2: Pages free cannot be read, skipped"}));
    EXPECT_EQ(loaded.machine.pageSize, 4096u);
    EXPECT_EQ(loaded.machine.sysctlIntegers.at("hw.ncpu"), 2);
}

// A machine file's class chains serve the ioreg files of the same load, wherever it stands.
TEST(ImportTest, ClassChainsOfAMachineFileServeIoreg) {
    Files files;
    std::string ioreg = files.Write("ioreg.txt",
                                    "+-o Root  <class IORegistryEntry, id 0x100000100, retain 12>\n"
                                    "  {\n"
                                    "  }\n"
                                    "  \n"
                                    "  +-o AcmeDisk  <class AcmeBlockDriver, id 0x100000200, registered, matched, "
                                    "active, busy 0 (1 ms), retain 7>\n"
                                    "    {\n"
                                    "      \"IOClass\" = \"AcmeBlockDriver\"\n"
                                    "    }\n");
    std::string classes = files.Write("classes.json", R"({"ioKitClasses": {"AcmeBlockDriver": ["IOBlockStorageDriver"]}})");
    auto classesOfDisk = [](const LoadedMachine& loaded) {
        for (const auto& entry : loaded.machine.ioRegistry.entries)
            if (entry.classes.front() == "AcmeBlockDriver") return entry.classes;
        return std::vector<std::string>{};
    };
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        bool isBlockStorage;
    };
    const Case cases[] = {
        {"ioreg alone", {ioreg}, false},
        {"the machine file first", {classes, ioreg}, true},
        {"the machine file after", {ioreg, classes}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedMachine loaded = LoadMachineFiles(c.paths);
        ASSERT_FALSE(loaded.error) << *loaded.error;
        auto chain = classesOfDisk(loaded);
        ASSERT_FALSE(chain.empty());
        EXPECT_EQ(std::count(chain.begin(), chain.end(), "IOBlockStorageDriver"), c.isBlockStorage ? 1 : 0);
    }
}

TEST(ImportTest, TheCapturesOfOneMacMerge) {
    LoadedMachine loaded =
        LoadMachineFiles({Capture("macbookpro18-1_14.4.1_sysctl-a.txt"), Capture("intel-mac_vm_stat.txt")});
    ASSERT_FALSE(loaded.error);
    EXPECT_TRUE(loaded.warnings.empty());
    EXPECT_EQ(loaded.machine.hostName, "akasurde-mac");
    EXPECT_EQ(loaded.machine.freePages, 28430u);
}

}  // namespace
