// plugin-host on described machines, as support uses it: --machine with the captures of real
// Macs, --describe and its round trip (what it prints, loaded again, answers every method the
// same), the one-line error and exit status 2 for a file that cannot be loaded, and the warning
// lines of a file that loads in part.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {
namespace fs = std::filesystem;
using testing_support::CapturePath;
using testing_support::RunPluginHost;
using testing_support::TemporaryFolder;
using Outcome = testing_support::CommandResult;

std::string Machines(const std::vector<std::string>& captures) {
    std::string arguments;
    for (const auto& name : captures) arguments += " --machine '" + CapturePath(name) + "'";
    return arguments;
}

// Every method's declaration and value, as --json lists them.
nlohmann::json Answers(const std::string& arguments) {
    Outcome run = RunPluginHost("--json" + arguments);
    EXPECT_EQ(run.status, 0) << arguments;
    if (run.status != 0) return nullptr;
    return nlohmann::json::parse(run.output)["methods"];
}

TEST(DescribedMachinesTest, RoundTripOfEachCapture) {
    const std::vector<std::vector<std::string>> sets = {
        {"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"},
        {"macbookpro8-3_10.6.6_ioreg-l.txt"},
        {"macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt"},
        {"macbookpro18-1_14.4.1_sysctl-a.txt", "intel-mac_vm_stat.txt"},
        {"powermac11-2_10.5.8_system_profiler.txt"},
        {"macmini3-1_10.7_system_profiler-mini.txt"},
        {"macbookair10-1_11.2.3_system_profiler_anonymised.txt"},
        {"macbookpro8-3_10.6.6_system_profiler.spx"},
        {"macbookpro8-3_10.6.6_ioreg-l.txt", "macbookpro8-3_10.6.6_system_profiler.spx"},
        {"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt", "macmini3-1_10.7_system_profiler-mini.txt"},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.front());
        TemporaryFolder scratch;
        const std::string described = scratch.Path("described.json");
        Outcome describe = RunPluginHost(Machines(set) + " --describe > '" + described + "'");
        ASSERT_EQ(describe.status, 0);
        nlohmann::json direct = Answers(Machines(set));
        nlohmann::json again = Answers(" --machine '" + described + "'");
        ASSERT_EQ(direct.size(), 59u);
        EXPECT_EQ(again, direct);
        // And describing the described machine prints the same file.
        const std::string twice = scratch.Path("described-twice.json");
        ASSERT_EQ(RunPluginHost(" --machine '" + described + "' --describe > '" + twice + "'").status, 0);
        EXPECT_EQ(testing_support::ReadFile(described), testing_support::ReadFile(twice));
    }
}

// The Mac mini's two files say different things, so their order does not matter.
TEST(DescribedMachinesTest, TheMacMinisFilesInEitherOrder) {
    nlohmann::json forward = Answers(Machines({"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"}));
    nlohmann::json backward = Answers(Machines({"macmini3-1_10.7_sysctl.txt", "macmini3-1_10.7_ioreg-lw0.txt"}));
    ASSERT_EQ(forward.size(), 59u);
    EXPECT_EQ(backward, forward);
}

// The live machine: every method whose answer two live runs agree on answers the same from
// what --describe printed (the free memory and the current clock may change between reads).
TEST(DescribedMachinesTest, RoundTripOfTheLiveMachine) {
    TemporaryFolder scratch;
    const std::string described = scratch.Path("live.json");
    ASSERT_EQ(RunPluginHost("--describe > '" + described + "'").status, 0);
    nlohmann::json before = Answers("");
    nlohmann::json fromFile = Answers(" --machine '" + described + "'");
    nlohmann::json after = Answers("");
    ASSERT_EQ(before.size(), 59u);
    ASSERT_EQ(fromFile.size(), 59u);
    size_t compared = 0;
    // The free memory and the current clock are read afresh and may come back equal by chance.
    const std::set<std::string> volatileFacts = {"AvailableRAM as double", "_CurrentProcessorSpeed as Integer"};
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] || volatileFacts.count(before[i]["declaration"].get<std::string>())) continue;
        ++compared;
        EXPECT_EQ(fromFile[i], before[i]) << before[i]["declaration"];
    }
    EXPECT_GE(compared, 50u);
}

// A folder of captures, as a ticket's attachments unpack: the Mac mini's three files in it, among
// files of no known format, answer as the three named one by one.
TEST(DescribedMachinesTest, AFolderOfCaptures) {
    const std::vector<std::string> mini = {"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt",
                                           "macmini3-1_10.7_system_profiler-mini.txt"};
    TemporaryFolder captures;
    const std::string folder = captures.path();
    fs::create_directories(folder + "/DarwinDumper/SystemInfo");
    for (const auto& name : mini) fs::copy_file(CapturePath(name), folder + "/DarwinDumper/" + name);
    captures.Write("DarwinDumper/SystemInfo/notes.txt", "Dumped on a Mac mini.\n");
    captures.Write("index.html", "<html><body>report</body></html>\n");
    Outcome fromFolder = RunPluginHost("--json --machine '" + folder + "'", true);
    EXPECT_EQ(fromFolder.status, 0);
    Outcome named = RunPluginHost("--json" + Machines(mini), true);
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(fromFolder.output, named.output);

    // A folder with nothing of a known format is the one-line error.
    TemporaryFolder unrelatedFolder;
    const std::string unrelated = unrelatedFolder.path();
    unrelatedFolder.Write("notes.txt", "Dear support,\n");
    Outcome none = RunPluginHost("--machine '" + unrelated + "' OSName", true);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.output, "plugin-host: " + unrelated + ": holds no machine file nor any capture of a known format\n");
}

// "-" is standard input, even run in a folder that holds a folder of that name.
TEST(DescribedMachinesTest, ADashIsStandardInputBesideAFolderOfThatName) {
    TemporaryFolder folder;
    folder.Write("-/sysctl.txt", "hw.ncpu: 5\n");
    auto piped = testing_support::RunCommand("cd " + testing_support::Quoted(folder.path()) + " && printf 'hw.ncpu: 3\\n' | " +
                                                 testing_support::PluginHostCommand("-n --machine - 'ProcessorCount(0)'"),
                                             true);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.output, "3\n");
}

// The captures of two Macs are never one machine: whether named one by one, in a folder, or one
// of them piped in, --machine (and --compare's side) refuses them, naming each Mac and the file of
// none, and prints nothing on standard output.
// A folder's file or sub-folder that cannot be read is named with its reason, as a file named
// itself is; a folder of which nothing could be read is the error. Permissions do not stop root,
// so as root plugin-host runs as nobody (setpriv), the folder made readable to it but for those.
TEST(DescribedMachinesTest, WhatAFolderCannotReadIsNamed) {
    const bool root = geteuid() == 0;
    if (root && testing_support::RunCommand("command -v setpriv").status != 0)
        GTEST_SKIP() << "setpriv is needed to run as another user";
    TemporaryFolder folder;
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    const std::string sysctl = testing_support::CaptureText("macmini3-1_10.7_sysctl.txt");
    folder.Write("ticket/sysctl.txt", sysctl);
    const std::string locked = folder.Write("ticket/locked.txt", sysctl);
    folder.Write("ticket/closed/ioreg.txt", sysctl);
    const std::string closed = folder.Path("ticket/closed");
    const std::string none = folder.Write("none/locked.txt", sysctl);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0), 0);
    ASSERT_EQ(chmod(none.c_str(), 0), 0);
    const std::string as = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    auto run = [&](const std::string& arguments) {
        return testing_support::RunProgram(as + testing_support::PluginHostCommand(arguments));
    };
    // The build and the temporary folder may stand where nobody cannot reach (a private home).
    if (root && (run("--version").status != 0 ||
                 testing_support::RunCommand(as + "test -r " + testing_support::Quoted(folder.Path("ticket/sysctl.txt"))).status != 0))
        GTEST_SKIP() << "nobody cannot run the program or read the folder from here";
    testing_support::ProgramRun some = run("-n --machine " + folder.Path("ticket") + " 'ProcessorCount(0)'");
    EXPECT_EQ(some.status, 0) << some.errors;
    EXPECT_EQ(some.output, "2\n");
    EXPECT_EQ(some.errors, "plugin-host: warning: " + closed + ": skipped: cannot be read: Permission denied\n"
                           "plugin-host: warning: " + locked + ": skipped: cannot be read: Permission denied\n");
    testing_support::ProgramRun nothing = run("-n --machine " + folder.Path("none") + " 'ProcessorCount(0)'");
    EXPECT_EQ(nothing.status, 2);
    EXPECT_EQ(nothing.output, "");
    EXPECT_EQ(nothing.errors, "plugin-host: " + none + ": skipped: cannot be read: Permission denied\n");
    // Put back, so the folder can be removed.
    chmod(closed.c_str(), 0755);
}

TEST(DescribedMachinesTest, TheCapturesOfTwoMacsAreRefused) {
    TemporaryFolder folder;
    const std::string mini = "macmini3-1_10.7_ioreg-lw0.txt", book = "macbookpro8-3_10.6.6_ioreg-l.txt",
                      vmStat = "intel-mac_vm_stat.txt";
    for (const auto& name : {mini, book, vmStat}) folder.Write("all/" + name, testing_support::CaptureText(name));
    const std::string all = folder.Path("all");
    const std::string refusal = ": the files are of 2 different Macs; give each its own files, or answer them Mac by Mac with --fleet\n";
    const std::string macs = "plugin-host:   " + all + "/" + book + ": MacBookPro8,3 C02F917PDF93\n" +
                             "plugin-host:   " + all + "/" + mini + ": Macmini3,1 YM9034YS19X\n";
    struct Case {
        const char* name;
        std::string command;
        std::string errors;  // the whole of standard error
    };
    const Case cases[] = {
        {"a folder", testing_support::PluginHostCommand("--machine " + all + " MacModel"),
         "plugin-host: " + all + refusal + macs + "plugin-host:   " + all + "/" + vmStat +
             ": states no Mac of its own, and so belongs to none\n"},
        {"files named", testing_support::PluginHostCommand("--machine " + all + "/" + book + " --machine " + all + "/" + mini + " -n MacModel"),
         "plugin-host: " + all + "/" + book + ", " + all + "/" + mini + refusal + macs},
        {"one piped in", "cat " + all + "/" + mini + " | " + testing_support::PluginHostCommand("--json --machine " + all + "/" + book + " --machine - MacModel"),
         "plugin-host: " + all + "/" + book + ", -" + refusal + "plugin-host:   " + all + "/" + book +
             ": MacBookPro8,3 C02F917PDF93\nplugin-host:   -: Macmini3,1 YM9034YS19X\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ProgramRun run = testing_support::RunProgram(c.command);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, c.errors);
    }
}

// Two reports of one Mac, one of its Serial-ATA section and one of its ATA section (a DVD at
// disk1): the second shows no disk0, so states no disk serial, and the answer is the hard disk's
// in either order.
TEST(DescribedMachinesTest, TwoReportsOfOneMacsDrivesInEitherOrder) {
    TemporaryFolder scratch;
    const std::string overview =
        "Hardware:\n\n    Hardware Overview:\n\n      Model Identifier: PowerMac11,2\n"
        "      Serial Number (system): CK54202SR6V\n\n";
    const std::string sata = scratch.Write(
        "sata.txt", overview + "Serial-ATA:\n\n    Serial-ATA Bus:\n\n      Maxtor:\n\n"
                               "          Model: Maxtor 6B250S0\n          Serial Number: B623KFXH\n"
                               "          BSD Name: disk0\n");
    const std::string ata = scratch.Write(
        "ata.txt", overview + "ATA:\n\n    ATA Bus:\n\n      PIONEER DVD-RW:\n\n"
                              "          Model: PIONEER DVD-RW DVR-K06\n          Serial Number: B6FD7234EC63\n"
                              "          BSD Name: disk1\n");
    struct Case {
        const char* name;
        std::string arguments;
        std::string expected;
    };
    const Case cases[] = {
        {"the ATA section alone", " --machine " + ata, "HardDiscSerial = null\n"},
        {"Serial-ATA, then ATA", " --machine " + sata + " --machine " + ata, "HardDiscSerial = \"B623KFXH\" (UTF-8)\n"},
        {"ATA, then Serial-ATA", " --machine " + ata + " --machine " + sata, "HardDiscSerial = \"B623KFXH\" (UTF-8)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = RunPluginHost(c.arguments + " HardDiscSerial", true);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("B6FD7234EC63"), std::string::npos) << run.output;
    }
}

TEST(DescribedMachinesTest, AFileThatCannotBeLoaded) {
    TemporaryFolder scratch;
    const std::string prose = scratch.Write("prose.txt", "Dear support,\nmy licence stopped working.\n");
    const std::string broken = scratch.Write("broken.json", "{\n  \"pageSize\": 4096,\n  \"freePages\": \"many\"\n}\n");
    struct Case {
        const char* name;
        std::string arguments;
        std::string line;  // the whole of standard error
    };
    const Case cases[] = {
        {"no known format", " --machine " + prose + " OSName",
         "plugin-host: " + prose +
             ": not a machine file, nor ioreg, sysctl, sw_vers, vm_stat or System Profiler output\n"},
        {"a wrong type names the line", " --machine " + CapturePath("intel-mac_vm_stat.txt") + " --machine " + broken,
         "plugin-host: " + broken + ":3: \"freePages\" must be a whole number from 0 to 4294967295\n"},
        {"a missing file", " --machine /nonexistent/machine.json --describe",
         "plugin-host: /nonexistent/machine.json: cannot be read: No such file or directory\n"},
        {"a device", " --machine /dev/null", "plugin-host: /dev/null: cannot be read: not a regular file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = RunPluginHost(c.arguments, true);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, c.line);
    }
    Outcome bare = RunPluginHost("--machine", true);
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.output, "plugin-host: --machine needs a value: --machine FILE\n");
}

TEST(DescribedMachinesTest, APartlyReadableFileWarnsAndLoads) {
    TemporaryFolder scratch;
    const std::string cut = scratch.Write("cut.txt", "hw.ncpu: 4\nhw.mems");  // cut short inside its last line
    Outcome run = RunPluginHost(" --machine " + cut + " 'ProcessorCount(0)'", true);
    EXPECT_EQ(run.status, 0);
    const std::string warning = "plugin-host: warning: " + cut + ":2: not a sysctl line, skipped\n";
    EXPECT_EQ(run.output.substr(0, warning.size()), warning);
    EXPECT_EQ(run.output.find("warning", warning.size()), std::string::npos);
    EXPECT_NE(run.output.find("\nProcessorCount(0) = 4\n"), std::string::npos) << run.output;
}

}  // namespace
