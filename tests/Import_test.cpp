// Loading described machines: the format chosen by content, how the facts of several files
// merge, what a file may make the process read, and the one-line errors and warnings that name
// the file and the line.
#include "macos/sources/described/assembly/Import.h"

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

#include "macos/sources/described/assembly/Merge.h"
#include "macos/sources/described/formats/Formats.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "tests/support/Captures.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace macos::described;
using macos::FourCharCode;
namespace fs = std::filesystem;

using testing_support::CapturePath;
using testing_support::TemporaryFolder;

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
        {"System Profiler text", "Hardware:\n\n    Hardware Overview:\n\n      Memory: 2 GB\n",
         Format::SystemProfilerText},
        {"ioreg -a", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>IOKitDiagnostics</key><dict><key>a</key><array/></dict>\n<key>IOObjectClass</key>",
         Format::IoregPlist},
        {"ioreg -a -r", "<plist version=\"1.0\"><array><dict><key>IORegistryEntryChildren</key>", Format::IoregPlist},
        {"a property list whose entry keys are not at its top", "<plist version=\"1.0\"><dict><key>a</key><dict><key>IOObjectClass</key>",
         Format::Unknown},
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
        {"powermac11-2_10.5.8_system_profiler.txt", Format::SystemProfilerText},
        {"macmini3-1_10.7_system_profiler-mini.txt", Format::SystemProfilerText},
        {"macbookair10-1_11.2.3_system_profiler_anonymised.txt", Format::SystemProfilerText},
        {"macbookpro8-3_10.6.6_system_profiler.spx", Format::SystemProfilerXml},
    };
    for (const auto& [name, format] : captures) {
        SCOPED_TRACE(name);
        std::string reason;
        auto text = ReadBoundedFile(CapturePath(name), reason);
        ASSERT_TRUE(text) << reason;
        EXPECT_EQ(FormatOf(*text), format);
    }
}

// A capture that passed through an old Mac's editor ends its lines with CR alone, one from
// Windows with CRLF, and one pasted together from both with any mix: every format reads each the
// same, the facts, the warnings and their line numbers, and the errors.
TEST(ImportTest, EveryLineEndReadsAlike) {
    // Nested deeper than a value may be: left out with a warning on its line.
    std::string deepValue;
    for (int i = 0; i < 65; ++i) deepValue.insert(0, "<array>") += "</array>";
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
        {"ioreg -a with a value left out",
         "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>IOKitBuildVersion</key>\n<string>Darwin Kernel Version 11.0.0:\nroot</string>\n"
         "<key>IOObjectClass</key>\n<string>IORegistryEntry</string>\n<key>deep</key>\n" + deepValue +
         "\n<key>IORegistryEntryName</key>\n<string>Root</string>\n</dict>\n</plist>\n"},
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
    // The Darwin releases 10.8.0 and 11.0.0 give 10.6 and 10.7, the major number less 4. The sysv
    // numbers are the version in hexadecimal digits: 4200 is 0x1068 for 10.6.8, and 4208 is 0x1070
    // for 10.7.0.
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
        // The first merge goes into an empty machine, so the outcome depends on the order of the
        // two calls and on nothing set beforehand.
        Merge(merged, ReadDescription(c.earlier));
        Merge(merged, ReadDescription(c.later));
        // The expected text is read and written again before it is compared, so its spacing and
        // the order of its keys do not matter, only the facts.
        EXPECT_EQ(WriteMachineFile(merged.machine), WriteMachineFile(ReadMachineFile(c.expected).machine));
    }
}

// The display with the menu bar is the one Mac OS X lists first: an ioreg dump's main display is
// its first.
TEST(ImportTest, TheMainDisplayOfADumpIsItsFirst) {
    // Indentation gives the tree: each framebuffer has its own IODisplayConnect with an
    // AppleDisplay under it, which makes two displays. Neither branch carries a property saying
    // which one has the menu bar, so only the order is left to decide.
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
    // A display is named after the framebuffer entry above it, with that entry's id 0x2, and not
    // after the AppleDisplay entry, whose id is 0x4.
    EXPECT_EQ(read.machine.displays[0].registryEntry, "ATIFramebuffer id 0x2");
    EXPECT_EQ(read.machine.mainDisplay, read.machine.displays[0].id);
    // Checks that the two displays have different ids. If they shared one, the line above would
    // hold without saying which display is the main one.
    EXPECT_NE(read.machine.mainDisplay, read.machine.displays[1].id);
}

// Merging two files given as machine files, with the version origin each would have.
// Each single fact, stated alone by a later file, moves into the merged machine with its own
// origin, and into a machine without it when the later file only fills gaps.
TEST(ImportTest, EachSingleFactMovesWithItsOrigin) {
    // By SingleFact, each a machine file's key and value.
    const char* const kStated[] = {
        R"("pageSize": 4096)", R"("freePages": 12)", R"("mpProcessors": 2)",
        R"("currentProcessorMHz": 1000)", R"("maximumProcessorMHz": 2000)",
        R"("minimumProcessorMHz": 500)", R"("userFullName": "Full Name")",
        R"("userShortName": "full")", R"("computerName": "Mac")", R"("hostName": "mac.local")",
        R"("systemFont": {"family": 0, "name": "Lucida Grande"})",
    };
    // A fact added to SingleFact without a text here stops the build. This compares only the
    // count; a text in the wrong place is found by the origin check in the loop, where the index
    // serves as the fact's number.
    static_assert(std::size(kStated) == size_t(macos::SingleFact::Count));
    for (size_t i = 0; i < std::size(kStated); ++i) {
        const std::string text = std::string("{\n\n") + kStated[i] + "}";  // on line 3
        for (bool fillingGaps : {false, true}) {
            SCOPED_TRACE(std::string(kStated[i]) + (fillingGaps ? ", filling gaps" : ", merged"));
            // Read anew on each pass, because both calls below take the later file by move and
            // leave nothing to rely on in it.
            Imported into, later = ReadMachineFile(text);
            ASSERT_FALSE(later.error);
            if (fillingGaps)
                FillGaps(into, std::move(later));
            else
                Merge(into, std::move(later));
            EXPECT_EQ(WriteMachineFile(into.machine), WriteMachineFile(ReadMachineFile(text).machine));
            for (size_t fact = 0; fact < std::size(kStated); ++fact)
                EXPECT_EQ(into.machine.origins.Of(macos::SingleFact(fact)).line, fact == i ? 3u : 0u)
                    << "the origin of fact " << fact;
        }
    }
}

TEST(ImportTest, LaterFactsWin) {
    struct Case {
        const char* name;
        const char* earlier;
        // How exactly the version is known. It is given beside the text because the merge decides
        // by it whether a later version may replace an earlier one.
        VersionOrigin earlierOrigin;
        const char* later;
        VersionOrigin laterOrigin;
        const char* expected;
    };
    // The four version selectors move as one group. In the third case 10.6.6 (sysv 4198, 0x1066)
    // stays against an inferred 10.6.0, while ramm from the same later file still comes in. In the
    // fourth the later file states no sysv, and the old 4208 must go too, or the machine would
    // claim 11.2.3 and 10.7.0 at once. A registry entry of the same name is replaced with its
    // properties, so x is gone once y comes.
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
        // Both texts are checked before they are merged, so a slip in a case's JSON is reported as
        // such and not as a wrong merge.
        ASSERT_FALSE(earlier.error || later.error);
        // Set by hand after reading, so that a machine file can play the part of a sw_vers capture
        // or of a kernel release without needing one.
        earlier.versionOrigin = c.earlierOrigin;
        later.versionOrigin = c.laterOrigin;
        Merge(merged, std::move(earlier));
        Merge(merged, std::move(later));
        EXPECT_EQ(WriteMachineFile(merged.machine), WriteMachineFile(ReadMachineFile(c.expected).machine));
    }
}

TEST(ImportTest, OnlyRegularFilesWithinTheLimit) {
    TemporaryFolder files;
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
    TemporaryFolder files;
    std::string good = files.Write("good.txt", "hw.ncpu: 2\n");
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // the error line, after the folder
    };
    const Case cases[] = {
        {"no known format", "Dear support,\n", "bad.txt: not a machine file, nor ioreg, sysctl, sw_vers, vm_stat or System Profiler output"},
        {"a machine file with a wrong type", "{\n\"pageSize\": true}", "bad.txt:2: \"pageSize\" must be a whole number from 0 to 4294967295"},
        {"a machine file that is cut short", "{\"pageSize\": 4", "bad.txt:1: "},
        {"a known format with nothing to read", "hw.optional.sse: 1\nmachdep.cpu.family: 6\n",
         "bad.txt: nothing in it can be read as a fact of the machine"},
        {"a report with nothing to read", "Hardware:\n\n    Hardware Overview:\n\n      Model Name: Mac mini\n",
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
    TemporaryFolder files;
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
    TemporaryFolder files;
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

// A machine file whose platform expert device states the facts given ("" for none).
std::string PlatformFile(const std::string& model, const std::string& serial, const std::string& uuid) {
    std::string properties;
    // A fact given as "" is left out altogether, since an empty property would still be a
    // statement that could disagree with another file. Model "Macmini3,1", serial "S1" and no UUID
    // give two properties with one comma between them. Values go in unescaped, so they must hold
    // no quotes or backslashes.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"model", model},
                                     {"IOPlatformSerialNumber", serial}, {"IOPlatformUUID", uuid}})
        if (!value.empty()) properties += (properties.empty() ? "" : ", ") + ("\"" + key + "\": \"" + value + "\"");
    // The second class in the list is the parent, as in a captured chain. The short name "P" lets
    // a test tell this entry from one the importer makes itself.
    return R"({"ioRegistry": {"entries": [{"name": "P", "classes": ["IOPlatformExpertDevice", "IOService"],
               "properties": {)" + properties + "}}]}}";
}

// Files of two machines loaded as one: each identifying fact that two files state otherwise is a
// warning naming both files; the OS version is compared as far as both know it.
TEST(ImportTest, FilesThatDisagreeOnWhatIdentifiesAMachineAreNamed) {
    struct Case {
        const char* name;
        std::string first, second;
        std::vector<std::string> expected;  // with A and B for the two files
    };
    const Case cases[] = {
        {"the same machine", PlatformFile("Macmini3,1", "S1", "U1"), PlatformFile("Macmini3,1", "S1", "U1"), {}},
        {"other models", PlatformFile("MacBookPro8,3", "", ""), PlatformFile("MacBookPro18,1", "", ""),
         {"the files disagree on the model: A says MacBookPro8,3, B says MacBookPro18,1"}},
        {"a fact only one states", PlatformFile("Macmini3,1", "", ""), PlatformFile("", "S2", ""), {}},
        {"hw.model against the registry's model", PlatformFile("MacBookPro8,3", "", ""), "hw.model: Macmini3,1\n",
         {"the files disagree on the model: A says MacBookPro8,3, B says Macmini3,1"}},
        {"two exact versions", "ProductName:\tMac OS X\nProductVersion:\t10.6.6\n",
         "ProductName:\tMac OS X\nProductVersion:\t10.6.8\n",
         {"the files disagree on the OS version: A says 10.6.6, B says 10.6.8"}},
        {"an exact version and a Darwin version of its release", "ProductName:\tMac OS X\nProductVersion:\t10.7.4\n",
         "kern.osrelease: 11.4.2\n", {}},
        {"a Darwin version and an exact version of another release", "kern.osrelease: 11.0.0\n",
         "ProductName:\tMac OS X\nProductVersion:\t10.8.1\n",
         {"the files disagree on the OS version: A says 10.7, B says 10.8.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder files;
        std::string a = files.Write("a.txt", c.first), b = files.Write("b.txt", c.second);
        LoadedMachine loaded = LoadMachineFiles({a, b});
        ASSERT_FALSE(loaded.error) << *loaded.error;
        std::vector<std::string> expected;
        for (std::string line : c.expected) {
            line.replace(line.find(": A says ") + 2, 1, a);
            line.replace(line.find(", B says ") + 2, 1, b);
            expected.push_back(line);
        }
        EXPECT_EQ(loaded.warnings, expected);
    }
}

// Files that state different Macs (another serial number, UUID or primary address) are never
// one machine: --machine refuses them, naming each Mac by its first identified file, and the
// files that state no Mac beside several as belonging to none.
TEST(ImportTest, FilesOfDifferentMacsAreNeverOneMachine) {
    const std::string vmStat = "Mach Virtual Memory Statistics: (page size of 4096 bytes)\nPages free: 100.\n";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, text
        size_t macs;                                              // 1: loaded
        std::vector<std::string> details;                         // with A, B... for the files
    };
    const Case cases[] = {
        {"one serial", {{"a", PlatformFile("Macmini3,1", "S1", "")}, {"b", PlatformFile("", "S1", "U1")}}, 1, {}},
        {"a serial and a UUID, contradicting nothing", {{"a", PlatformFile("", "S1", "")}, {"b", PlatformFile("", "", "U1")}}, 1, {}},
        {"no identity beside one Mac", {{"a", PlatformFile("", "S1", "")}, {"b", vmStat}}, 1, {}},
        {"no identity at all", {{"a", vmStat}, {"b", "hw.ncpu: 2\n"}}, 1, {}},
        {"two serials", {{"a", PlatformFile("Macmini3,1", "S1", "")}, {"b", PlatformFile("MacBookPro8,3", "S2", "")}}, 2,
         {"A: Macmini3,1 S1", "B: MacBookPro8,3 S2"}},
        {"one serial, two UUIDs", {{"a", PlatformFile("", "S1", "U1")}, {"b", PlatformFile("", "S1", "U2")}}, 2,
         {"A: S1", "B: S1"}},
        {"no identity beside two Macs", {{"a", PlatformFile("", "S1", "")}, {"b", vmStat}, {"c", PlatformFile("", "S2", "")}}, 2,
         {"A: S1", "C: S2", "B: states no Mac of its own, and so belongs to none"}},
        {"the first identified file names its Mac", {{"a", vmStat}, {"b", PlatformFile("", "S1", "")}, {"c", PlatformFile("", "S2", "")}, {"d", PlatformFile("", "S1", "")}}, 2,
         {"B: S1", "C: S2", "A: states no Mac of its own, and so belongs to none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::vector<std::string> paths;
        for (const auto& [name, text] : c.files) paths.push_back(folder.Write(name, text));
        LoadedMachine loaded = LoadMachineFiles(paths);
        if (c.macs == 1) {
            EXPECT_FALSE(loaded.error) << *loaded.error;
            continue;
        }
        ASSERT_TRUE(loaded.error);
        EXPECT_NE(loaded.error->find("the files are of " + std::to_string(c.macs) + " different Macs"),
                  std::string::npos)
            << *loaded.error;
        EXPECT_NE(loaded.error->find("--fleet"), std::string::npos) << *loaded.error;
        std::vector<std::string> expected;
        for (std::string line : c.details) expected.push_back(folder.Path(std::string(1, char(line[0] - 'A' + 'a'))) + line.substr(1));
        EXPECT_EQ(loaded.errorDetails, expected);
        EXPECT_TRUE(loaded.machine.ioRegistry.entries.empty());
    }
}

// One file that states two Macs (two reports of different Macs pasted into one) is refused,
// naming both lines; one that states its Mac twice alike, or another fact twice, loads.
TEST(ImportTest, AFileOfTwoMacsIsRefused) {
    auto overview = [](const std::string& fields) { return "Hardware:\n\n    Hardware Overview:\n\n" + fields + "\n"; };
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> details;  // empty: loaded; FILE for the file's path
    };
    const Case cases[] = {
        {"two serials", overview("      Serial Number (system): CK54202SR6V\n") + overview("      Serial Number (system): YM9034YS19X\n"),
         {"FILE:5: serial number CK54202SR6V", "FILE:11: serial number YM9034YS19X"}},
        {"two UUIDs", overview("      Hardware UUID: U1\n") + overview("      Hardware UUID: U2\n"),
         {"FILE:5: hardware UUID U1", "FILE:11: hardware UUID U2"}},
        {"one serial twice", overview("      Serial Number (system): CK54202SR6V\n") + overview("      Serial Number (system):  CK54202SR6V\n"), {}},
        {"two memory sizes, one serial", overview("      Serial Number (system): S1\n      Memory: 2 GB\n") + overview("      Memory: 4 GB\n"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::string path = folder.Write("report.txt", c.text);
        LoadedMachine loaded = LoadMachineFiles({path});
        if (c.details.empty()) {
            EXPECT_FALSE(loaded.error) << *loaded.error;
            continue;
        }
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(*loaded.error, path + ": the file is of 2 different Macs (reports of two pasted into one?); give each its own file");
        std::vector<std::string> expected;
        for (std::string line : c.details) expected.push_back(line.replace(0, 4, path));
        EXPECT_EQ(loaded.errorDetails, expected);
        EXPECT_TRUE(loaded.machine.ioRegistry.entries.empty());
    }
}

// The model hw.model states stands as the platform expert device's only where no captured
// platform entry stands, and fills in the model of one that has none, in either order of files.
TEST(ImportTest, HwModelFillsThePlatformOnlyWhereNoCaptureGivesOne) {
    const std::string sysctl = "hw.model: Macmini3,1\n";
    const std::string withModel = PlatformFile("Macmini3,1", "S1", "");
    const std::string withoutModel = PlatformFile("", "S1", "");
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::string entry;  // the one platform entry left
        std::string model;  // its model property's bytes
        bool serial;        // whether it has the captured serial number
    };
    const Case cases[] = {
        {"sysctl alone", {sysctl}, "IOPlatformExpertDevice (hw.model)", std::string("Macmini3,1\0", 11), false},
        // The machine file's model, written as text, is held as the registry holds it.
        {"sysctl, then the registry", {sysctl, withModel}, "P", std::string("Macmini3,1\0", 11), true},
        {"the registry, then sysctl", {withModel, sysctl}, "P", std::string("Macmini3,1\0", 11), true},
        {"a registry without a model", {withoutModel, sysctl}, "P", std::string("Macmini3,1\0", 11), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder files;
        std::vector<std::string> paths;
        for (size_t i = 0; i < c.texts.size(); ++i) paths.push_back(files.Write(std::to_string(i) + ".txt", c.texts[i]));
        LoadedMachine loaded = LoadMachineFiles(paths);
        ASSERT_FALSE(loaded.error) << *loaded.error;
        const auto& entries = loaded.machine.ioRegistry.entries;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, c.entry);
        std::string model;
        bool serial = false;
        for (const auto& [key, value] : entries[0].properties) {
            if (key == "model") model = value.kind() == macos::plist::Node::Kind::Data ? value.bytes() : value.text();
            serial = serial || key == "IOPlatformSerialNumber";
        }
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(serial, c.serial);
    }
}

TEST(ImportTest, TheCapturesOfOneMacMerge) {
    LoadedMachine loaded =
        LoadMachineFiles({CapturePath("macbookpro18-1_14.4.1_sysctl-a.txt"), CapturePath("intel-mac_vm_stat.txt")});
    ASSERT_FALSE(loaded.error);
    EXPECT_TRUE(loaded.warnings.empty());
    EXPECT_EQ(loaded.machine.hostName, "akasurde-mac");
    EXPECT_EQ(loaded.machine.freePages, 28430u);
}

// A System Report fills only what the exact sources leave unsaid, whichever comes first; its
// exact version still replaces one inferred from a Darwin version.
TEST(ImportTest, AReportFillsOnlyWhatExactSourcesLeave) {
    TemporaryFolder files;
    std::string sysctl = files.Write("sysctl.txt",
                                     "hw.memsize: 2147483648\nhw.cpufrequency: 2000000000\n"
                                     "hw.busfrequency: 1064000000\nkern.osrelease: 11.0.0\n");
    std::string report = files.Write(
        "report.txt",
        "Hardware:\n\n    Hardware Overview:\n\n      Model Identifier: Macmini3,1\n"
        "      Processor Speed: 2 GHz\n      Total Number of Cores: 2\n      Memory: 4 GB\n"
        "      Bus Speed: 1,07 GHz\n      Serial Number (system): YM9034YS19X\n"
        "Software:\n\n    System Software Overview:\n\n      System Version: Mac OS X 10.7.4 (11E53)\n"
        "      Computer Name: Mini\n");
    std::string later = files.Write(
        "later.txt",
        "Software:\n\n    System Software Overview:\n\n      System Version: Mac OS X 10.7.5 (11G63)\n");
    std::string swVers = files.Write("sw_vers.txt", "ProductName:\tMac OS X\nProductVersion:\t10.7.3\n");
    std::string ioreg = files.Write("ioreg.txt",
                                    "+-o Root  <class IORegistryEntry, id 0x100000100, retain 12>\n"
                                    "  {\n  }\n  \n"
                                    "  +-o Macmini3,1  <class IOPlatformExpertDevice, id 0x100000110, registered, "
                                    "matched, active, busy 0 (1 ms), retain 24>\n"
                                    "    {\n      \"IOPlatformSerialNumber\" = \"YM9034YS19X\"\n    }\n");
    const char* fromSysctlAndReport =
        R"({"gestalt": {"ramm": 2048, "ram ": 2147483648, "lram": 2147483648, "mclk": 2000,
                        "pclk": 2000000000, "bclm": 1064, "bclk": 1064000000,
                        "sys1": 10, "sys2": 7, "sys3": 4, "sysv": 4212},
            "sysctl": {"hw.physicalcpu": 2}, "currentProcessorMHz": 2000, "computerName": "Mini"})";
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::string expectedVersion;  // sys1.sys2.sys3
        bool reportsRegistry;
    };
    const Case cases[] = {
        {"sysctl, then the report", {sysctl, report}, "10.7.4", true},
        {"the report, then sysctl", {report, sysctl}, "10.7.4", true},
        {"between reports the later wins", {report, later, sysctl}, "10.7.5", true},
        {"an exact version of an exact source stays", {report, swVers}, "10.7.3", true},
        {"the same, the other way", {swVers, report}, "10.7.3", true},
        {"with an ioreg, the registry is the ioreg's alone", {report, ioreg}, "10.7.4", false},
        {"the same, the other way", {ioreg, report}, "10.7.4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedMachine loaded = LoadMachineFiles(c.paths);
        ASSERT_FALSE(loaded.error) << *loaded.error;
        const auto& g = loaded.machine.gestalt;
        EXPECT_EQ(std::to_string(g.at(FourCharCode("sys1")).response) + "." +
                      std::to_string(g.at(FourCharCode("sys2")).response) + "." +
                      std::to_string(g.at(FourCharCode("sys3")).response),
                  c.expectedVersion);
        std::vector<std::string> names;
        for (const auto& entry : loaded.machine.ioRegistry.entries) names.push_back(entry.name);
        if (c.reportsRegistry) {
            EXPECT_EQ(names, (std::vector<std::string>{"report: platform"}));
        } else {
            EXPECT_EQ(names, (std::vector<std::string>{"Root id 0x100000100", "Macmini3,1 id 0x100000110"}));
        }
        EXPECT_EQ(loaded.machine.computerName, "Mini");
    }
    // Every fact but the version and the name as sysctl states it; the cores it does not state.
    for (const auto& order : {std::vector<std::string>{sysctl, report}, std::vector<std::string>{report, sysctl}}) {
        LoadedMachine loaded = LoadMachineFiles(order);
        ASSERT_FALSE(loaded.error);
        loaded.machine.ioRegistry.entries.clear();
        loaded.machine.sysctlIntegers.erase("hw.ncpu");
        loaded.machine.mpProcessors.reset();
        EXPECT_EQ(WriteMachineFile(loaded.machine), WriteMachineFile(ReadMachineFile(fromSysctlAndReport).machine));
    }
}

// The model a sysctl capture states is exact; the rest of the report's registry still stands, as
// the sysctl capture gives no registry of its own.
TEST(ImportTest, AReportBesideTheModelOfASysctlCapture) {
    TemporaryFolder files;
    std::string sysctl = files.Write("sysctl.txt", "hw.model: Macmini3,1\nhw.ncpu: 2\n");
    std::string report = files.Write(
        "report.txt",
        "Hardware:\n\n    Hardware Overview:\n\n      Model Identifier: Macmini3,2\n"
        "      Serial Number (system): YM9034YS19X\n");
    for (const auto& order : {std::vector<std::string>{sysctl, report}, std::vector<std::string>{report, sysctl}}) {
        SCOPED_TRACE(order.front());
        LoadedMachine loaded = LoadMachineFiles(order);
        ASSERT_FALSE(loaded.error) << *loaded.error;
        const auto& entries = loaded.machine.ioRegistry.entries;
        ASSERT_EQ(entries.size(), 1u);
        std::vector<std::string> keys;
        std::string model;
        for (const auto& [key, value] : entries[0].properties) {
            keys.push_back(key);
            if (key == "model") model = value.bytes();
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"model", "IOPlatformSerialNumber"}));
        EXPECT_EQ(model, std::string("Macmini3,1\0", 11));
    }
}

// A folder stands for the captures in it, read in the order of their paths; everything else in
// it is passed over.
TEST(ImportTest, AFolderStandsForItsCaptures) {
    const std::vector<std::string> mini = {"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt",
                                           "macmini3-1_10.7_system_profiler-mini.txt"};
    auto read = [](const std::string& path) {
        std::string reason;
        return *ReadBoundedFile(path, reason);
    };
    TemporaryFolder files;
    std::vector<std::string> named;
    for (const auto& name : mini) {
        named.push_back(CapturePath(name));
        files.Write("ticket/attachments/" + name, read(CapturePath(name)));
    }
    files.Write("ticket/README.md", "# Ticket 4411\nThe licence stopped working.\n");
    files.Write("ticket/package.json", "{\"name\": \"report\", \"version\": \"1.0.0\"}\n");
    files.Write("ticket/screenshot.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    files.Write("ticket/Logs/system.log", "Mar 11 17:21:18 localhost kernel[0]: BSD root: disk0s2\n");
    LoadedMachine fromFolder = LoadMachineFiles({files.Path("ticket")});
    ASSERT_FALSE(fromFolder.error) << *fromFolder.error;
    LoadedMachine fromFiles = LoadMachineFiles(named);
    ASSERT_FALSE(fromFiles.error);
    EXPECT_EQ(WriteMachineFile(fromFolder.machine), WriteMachineFile(fromFiles.machine));
    // The same warnings, but for the folder the files were read from.
    std::vector<std::string> warnings;
    for (std::string warning : fromFolder.warnings) {
        std::string folder = files.Path("ticket/attachments");
        for (size_t at; (at = warning.find(folder)) != std::string::npos;)
            warning.replace(at, folder.size(), testing_support::CapturesFolder());
        warnings.push_back(warning);
    }
    EXPECT_EQ(warnings, fromFiles.warnings);

    // Nothing of a known format: the one-line error, naming the folder.
    TemporaryFolder unrelated;
    unrelated.Write("notes/README.md", "# Notes\n");
    unrelated.Write("notes/data.json", "{\"a\": 1}");
    LoadedMachine none = LoadMachineFiles({unrelated.Path("notes")});
    ASSERT_TRUE(none.error);
    EXPECT_EQ(*none.error, unrelated.Path("notes") + ": holds no machine file nor any capture of a known format");
    fs::create_directories(unrelated.Path("notes/empty"));
    LoadedMachine empty = LoadMachineFiles({unrelated.Path("notes/empty")});
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(*empty.error,
              unrelated.Path("notes/empty") + ": holds no machine file nor any capture of a known format");
}

// A folder of many more entries than captures is listed whole: the one capture among ten thousand
// other files is found wherever the listing puts it, and nothing says the folder was cut.
TEST(ImportTest, AFolderOfManyEntriesIsListedWhole) {
    TemporaryFolder files;
    for (int i = 0; i < 10050; ++i) files.Write("attachments/note" + std::to_string(i) + ".txt", "Dear support,\n");
    files.Write("attachments/zz-sysctl.txt", "hw.ncpu: 6\n");
    LoadedMachine loaded = LoadMachineFiles({files.Path("attachments")});
    ASSERT_FALSE(loaded.error) << *loaded.error;
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{});
    EXPECT_EQ(loaded.machine.sysctlIntegers.at("hw.ncpu"), 6);
    EXPECT_EQ(loaded.machine.origins.sources, (std::vector<std::string>{files.Path("attachments/zz-sysctl.txt")}));
}

TEST(ImportTest, WhatAFolderSearchPassesOver) {
    TemporaryFolder files;
    auto swVers = [](const char* version) {
        return std::string("ProductName:\tMac OS X\nProductVersion:\t") + version + "\n";
    };
    auto versionOf = [](const LoadedMachine& loaded) {
        return loaded.machine.gestalt.count(FourCharCode("sys3"))
                   ? loaded.machine.gestalt.at(FourCharCode("sys3")).response
                   : -1;
    };
    // By path: "a.txt" sorts before "a/x.txt", so the one in the folder comes later and wins.
    files.Write("f/a/x.txt", swVers("10.7.2"));
    files.Write("f/a.txt", swVers("10.7.1"));
    LoadedMachine byPath = LoadMachineFiles({files.Path("f")});
    ASSERT_FALSE(byPath.error);
    EXPECT_EQ(versionOf(byPath), 2);

    // Four levels of folders below it are searched, not a fifth.
    files.Write("deep/1/2/3/4/in.txt", swVers("10.7.4"));
    files.Write("deep/1/2/3/4/5/out.txt", swVers("10.7.5"));
    LoadedMachine deep = LoadMachineFiles({files.Path("deep")});
    ASSERT_FALSE(deep.error);
    EXPECT_EQ(versionOf(deep), 4);

    // A link is not followed, a pipe is not opened (it would block), a capture that cannot be
    // read is a warning naming it.
    std::string outside = files.Write("outside.txt", swVers("10.7.9"));
    files.Write("g/ok.txt", swVers("10.7.3"));
    fs::create_symlink(outside, files.Path("g/link.txt"));
    fs::create_directory_symlink(files.Path("deep"), files.Path("g/linked-folder"));
    ASSERT_EQ(::mkfifo(files.Path("g/pipe.txt").c_str(), 0600), 0);
    files.Write("g/z-bad.txt", "hw.optional.sse: 1\n");
    LoadedMachine passed = LoadMachineFiles({files.Path("g")});
    ASSERT_FALSE(passed.error) << *passed.error;
    EXPECT_EQ(versionOf(passed), 3);
    EXPECT_EQ(passed.warnings, (std::vector<std::string>{
                                   files.Path("g/z-bad.txt") +
                                   ": nothing in it can be read as a fact of the machine; skipped"}));

    // What is no regular file is never opened for reading, not even to judge its format: a pipe,
    // and (where this user may make one) a device node.
    testing_support::OpenWatch watch(files.Path("g"));
    bool device = ::mknod(files.Path("g/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (watch.Works()) {
        watch.Opened();
        ASSERT_FALSE(LoadMachineFiles({files.Path("g")}).error);
        // The folder itself and its two files of a known format; no link is followed.
        EXPECT_EQ(watch.Opened(), (std::set<std::string>{".", "ok.txt", "z-bad.txt"}))
            << (device ? "with a device" : "no device made");
    }

    // A file of a known format too large to read is named and passed over.
    files.Write("h/big.txt", swVers("10.7.6") + std::string(kMostFileBytes, '\n'));
    files.Write("h/small.txt", swVers("10.7.7"));
    LoadedMachine big = LoadMachineFiles({files.Path("h")});
    ASSERT_FALSE(big.error);
    EXPECT_EQ(versionOf(big), 7);
    EXPECT_EQ(big.warnings, (std::vector<std::string>{files.Path("h/big.txt") + ": skipped: larger than 16 MiB"}));

    // More captures than a load takes: refused, as for files named one by one.
    for (size_t i = 0; i <= kMostFiles; ++i) files.Write("many/" + std::to_string(1000 + i), swVers("10.7.1"));
    LoadedMachine many = LoadMachineFiles({files.Path("many")});
    ASSERT_TRUE(many.error);
    EXPECT_EQ(*many.error, files.Path("many") + ": more than 64 machine files");
}

}  // namespace
