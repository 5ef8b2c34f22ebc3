// The command-line host as a person uses it: its listing, its JSON, single calls, and its exit
// codes and one-line messages on misuse. It runs against this machine, below --sysroot against
// dumps of others, and against small broken plugins (tests/broken/) for text that is no valid
// UTF-8 or holds control characters, plugin faults, and an entry that is not a function.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "macos/sources/live/LiveFonts.h"
#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing_support::CapturePath;
using testing_support::CommandOutput;
using testing_support::CommandResult;
using testing_support::PluginHostCommand;
using testing_support::Quoted;
using testing_support::RunPluginHost;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;
using Outcome = CommandResult;

// Runs plugin-host (under the emulator on a cross build) with the arguments, in the directory when
// one is given; what is read is standard output, with standard error joined to it when asked.
Outcome PluginHost(const std::string& arguments, bool withErrors = false, const std::string& directory = "") {
    if (directory.empty()) return RunPluginHost(arguments, withErrors);
    return testing_support::RunCommand("cd " + Quoted(directory) + " && " + PluginHostCommand(arguments), withErrors);
}

// Standard error alone, standard output sent to the file.
Outcome ErrorsOf(const std::string& arguments, const std::string& output = "/dev/null") {
    testing_support::ProgramRun run = RunProgram(PluginHostCommand(arguments) + " >" + output);
    return {run.status, run.errors};
}

const std::string kHostile = std::string("--plugin ") + SITQX_HOSTILE_PLUGIN;
// The hostile string: two bytes that are no UTF-8, then a terminal's set-title sequence.
const std::string kHostileBytes = "\xE9\xFF\x1B]0;pwned\x07 end";

TEST(PluginHostTest, JsonListsTheWholeModule) {
    struct Case {
        const char* arguments;
        int interfaceVersion;
    };
    const Case cases[] = {
        {"--json", 12},
        {"--json --host-version 2013.0", 11},
        {"--json --host-version 2011.4", 9},
        {"--json --host-version none", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome run = PluginHost(c.arguments);
        ASSERT_EQ(run.status, 0);
        auto json = nlohmann::json::parse(run.output);
        EXPECT_EQ(json["registered"], true);
        EXPECT_EQ(json["interfaceVersion"], c.interfaceVersion);
        EXPECT_EQ(json["reportedVersion"], c.interfaceVersion);
        EXPECT_EQ(json["module"], "SystemInformationTQX");
        EXPECT_EQ(json["methods"].size(), 59u);
        EXPECT_EQ(json["constants"].size(), 3u);
        for (const auto& method : json["methods"]) EXPECT_FALSE(method.contains("error")) << method.dump();
        EXPECT_EQ(json["methods"][51]["declaration"], "MachineID as string");
        EXPECT_EQ(json["methods"][51]["value"]["text"].get<std::string>().size(), 32u);
    }
}

TEST(PluginHostTest, SingleCalls) {
    Outcome run = PluginHost("--json OSName 'ProcessorCount(2)' 'WinProductKey(\"a\", \"b\")'");
    ASSERT_EQ(run.status, 0);
    auto calls = nlohmann::json::parse(run.output)["calls"];
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["value"],
              (nlohmann::json{{"text", "Mac OS X"}, {"exact", true}, {"encoding", 0x0600}, {"hex", "4d6163204f532058"}}));
    EXPECT_GE(calls[1]["value"].get<int>(), 0);
    EXPECT_TRUE(calls[2]["value"].is_null());
}

// Each entry of the JSON carries the method's name as declared, and a call its arguments as
// given, so a tool finds a method by name.
TEST(PluginHostTest, JsonNamesTheMethodsAndTheArguments) {
    Outcome run = PluginHost("--json osname 'ProcessorCount(2)' 'WinProductKey(\"a\", \"b\\\"\")' "
                             "'WinProductKey(\"a\", \"b\", -3)'");
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json names = nlohmann::json::array(), arguments = nlohmann::json::array();
    auto report = nlohmann::json::parse(run.output);
    for (const auto& call : report["calls"]) {
        names.push_back(call["name"]);
        arguments.push_back(call["arguments"]);
    }
    EXPECT_EQ(names, (nlohmann::json{"OSName", "ProcessorCount", "WinProductKey", "WinProductKey"}));
    EXPECT_EQ(arguments, (nlohmann::json{nlohmann::json::array(), {2}, {"a", "b\""}, {"a", "b", -3}}));

    run = PluginHost("--json");
    ASSERT_EQ(run.status, 0);
    auto methods = nlohmann::json::parse(run.output)["methods"];
    ASSERT_EQ(methods.size(), 59u);
    for (const auto& method : methods) {
        std::string declaration = method["declaration"];
        EXPECT_EQ(method["name"], declaration.substr(0, declaration.find_first_of(" (")));
    }
}

// A constant of the module stands for its registered value as an argument, its name in any case.
TEST(PluginHostTest, ConstantsOfTheModuleAreArguments) {
    Outcome run = PluginHost("--json 'ProcessorCount(kProcessorCountPhysical)' "
                             "'ProcessorCount( KPROCESSORCOUNTLOGICAL )' 'ProcessorCount(kProcessorCountDefault)'");
    ASSERT_EQ(run.status, 0) << run.output;
    auto report = nlohmann::json::parse(run.output);
    std::map<std::string, int64_t> registered;
    for (const auto& constant : report["constants"])
        registered[constant["name"]] = std::stoll(constant["value"].get<std::string>());
    nlohmann::json arguments = nlohmann::json::array();
    for (const auto& call : report["calls"]) arguments.push_back(call["arguments"]);
    EXPECT_EQ(arguments, (nlohmann::json{{registered["kProcessorCountPhysical"]},
                                         {registered["kProcessorCountLogical"]},
                                         {registered["kProcessorCountDefault"]}}));
    // The same answers as the numbers written out.
    EXPECT_EQ(PluginHost("-n 'ProcessorCount(kProcessorCountPhysical)' 'ProcessorCount(kProcessorCountLogical)'").output,
              PluginHost("-n 'ProcessorCount(" + std::to_string(registered["kProcessorCountPhysical"]) +
                         ")' 'ProcessorCount(" + std::to_string(registered["kProcessorCountLogical"]) + ")'")
                  .output);
}

// --value prints the answers alone, one per line in call order; a watch prints a round a line, its
// values tab-separated in call order.
TEST(PluginHostTest, ValuesAlone) {
    const std::string mini = "--machine " + CapturePath("macmini3-1_10.7_ioreg-lw0.txt") + " --machine " +
                             CapturePath("macmini3-1_10.7_sysctl.txt") + " ";
    struct Case {
        const char* name;
        std::string arguments;
        std::string output;
    };
    const Case cases[] = {
        {"a number", mini + "-n PhysicalRAM", "2147483648\n"},
        {"calls in their order", mini + "--value MacModel 'ProcessorCount(2)' isLion _CPUCount",
         "Macmini3,1\n2\ntrue\n2\n"},
        {"a null string is an empty line", mini + "-n DomainName OSName", "\nMac OS X\n"},
        {"raw bytes as hex", mini + "-n MACAddress", "0023df7f8ea4\n"},
        {"text escaped, without quotes", kHostile + " -n Hostile", "\\xE9\\xFF\\x1B]0;pwned\\x07 end\n"},
        {"a watch, round after round", mini + "-n --every 0.01 --count 2 MacModel PhysicalRAM",
         "Macmini3,1\t2147483648\nMacmini3,1\t2147483648\n"},
        {"a watch of one call", mini + "-n --every 0.01 --count 2 MacModel", "Macmini3,1\nMacmini3,1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = PluginHost(c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.output);
    }
}

// --list prints the module's table as the host registered it: every declaration, in order.
TEST(PluginHostTest, ListIsTheModuleTable) {
    Outcome list = PluginHost("--list");
    Outcome json = PluginHost("--json");
    ASSERT_EQ(list.status, 0);
    ASSERT_EQ(json.status, 0);
    std::string expected;
    auto report = nlohmann::json::parse(json.output);
    for (const auto& method : report["methods"])
        expected += method["declaration"].get<std::string>() + "\n";
    EXPECT_EQ(list.output, expected);
}

// Options as GNU tools take them, end to end: forms of values, "--", abbreviations, short options.
TEST(PluginHostTest, OptionFormsReachTheProgram) {
    struct Case {
        const char* name;
        const char* arguments;
        const char* output;
    };
    const Case cases[] = {
        {"=, abbreviations and --", "--ev=0.01 --cou 2 -n -- OSName", "Mac OS X\nMac OS X\n"},
        {"short options together", "-nV", "plugin-host " SITQX_VERSION "\n"},
        {"help by its short name", "-h", "usage: plugin-host"},
        {"options after the calls", "OSName -n", "Mac OS X\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = PluginHost(c.arguments, true);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.rfind(c.output, 0), 0u) << "begins so: " << run.output;
    }
}

TEST(PluginHostTest, MisuseExitsTwoWithOneLine) {
    struct Case {
        const char* name;
        const char* arguments;
        int status;
        const char* mentions;
    };
    const Case cases[] = {
        {"unknown method", "NoSuchMethod", 2, "NoSuchMethod"},
        {"misspelt method", "PhysicalRAMM", 2, "unknown method PhysicalRAMM with 0 argument(s); did you mean PhysicalRAM?"},
        {"misspelt option", "--sysrot /", 2, "did you mean --sysroot?"},
        {"values without a call", "--value", 2, "--value needs at least one CALL"},
        {"values and JSON", "-n -j OSName", 2, "--json and --value cannot be combined"},
        {"list and a call", "--list OSName", 2, "--list takes no CALL"},
        {"wrong argument count", "'ProcessorCount(1, 2)'", 2, "ProcessorCount"},
        {"unknown option", "--frobnicate", 2, "--frobnicate"},
        {"bad host version", "--host-version soon", 2, "soon"},
        {"hexadecimal host version", "--host-version 0x7DD", 2, "0x7DD"},
        {"host version after a blank", "--host-version ' 2013.03'", 2, " 2013.03"},
        {"host version with a sign", "--host-version +2013", 2, "+2013"},
        {"host version with an exponent", "--host-version 2.01303e3", 2, "2.01303e3"},
        {"not a number as host version", "--host-version nan", 2, "nan"},
        {"infinite host version", "--host-version inf", 2, "inf"},
        {"negative host version", "--host-version -1", 2, "-1"},
        {"host version out of range", "--host-version 10000", 2, "10000"},
        {"empty host version", "--host-version ''", 2, "--host-version"},
        {"empty plugin name", "--plugin ''", 2, "--plugin needs a file name"},
        {"plugin that cannot be loaded", "--plugin /nonexistent/plugin.so", 1, "/nonexistent/plugin.so"},
        {"every without a call", "--every 1", 2, "CALL"},
        {"every of no time", "--every 0 OSName", 2, "--every"},
        {"every in words", "--every inf OSName", 2, "inf"},
        {"every with a sign", "--every -1 OSName", 2, "-1"},
        {"every beyond a day", "--every 86401 OSName", 2, "86401"},
        {"count of none", "--every 1 --count 0 OSName", 2, "--count"},
        {"count in hexadecimal", "--every 1 --count 0x2 OSName", 2, "0x2"},
        {"count without every", "--count 2 OSName", 2, "--every"},
        {"sysroot that is no directory", "--sysroot /nonexistent/root OSName", 2, "/nonexistent/root"},
        // The word objected to is named, not OLD taken for a call.
        {"compare and describe", "--compare A B --describe", 2, "--compare cannot be combined with --describe"},
        {"compare and list", "--compare A B --list", 2, "--compare cannot be combined with --list"},
        {"compare and every", "--compare A B --every 1", 2, "--compare cannot be combined with --every"},
        {"explain and describe", "--explain OSName --describe", 2, "--explain cannot be combined with --describe"},
        {"list and describe", "--list --describe", 2, "--list cannot be combined with --describe"},
        {"list and every", "--list --every 1 OSName", 2, "--list cannot be combined with --every"},
        {"list and values", "--list -n OSName", 2, "--list cannot be combined with --value"},
        {"constant the module lacks", "'ProcessorCount(kProcessorCountAll)'", 2,
         "ProcessorCount(kProcessorCountAll): unknown constant kProcessorCountAll"},
        // A number out of range is told in one wording, whoever takes it.
        {"every out of range", "--every 0 OSName", 2,
         "plugin-host: --every takes a number of seconds from above 0 to 86400, not 0\n"},
        {"count out of range", "--every 1 --count 0 OSName", 2,
         "plugin-host: --count takes a whole number of rounds from 1 to 9999999999999999999, not 0\n"},
        {"jobs out of range", "--fleet / --jobs 0", 2,
         "plugin-host: --jobs takes a whole number of processes from 1 to 1024, not 0\n"},
        {"host version out of range, worded", "--host-version 10000", 2,
         "plugin-host: --host-version takes a number from 0 to below 10000 or none, not 10000\n"},
        {"argument out of range", "'ProcessorCount(2147483648)'", 2,
         "plugin-host: ProcessorCount(2147483648): argument mode of ProcessorCount takes a whole "
         "number from -2147483648 to 2147483647, not 2147483648\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = PluginHost(c.arguments, true);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.output.find(c.mentions), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("plugin-host: "), std::string::npos) << run.output;
    }
}

TEST(PluginHostTest, WatchesCallsRoundByRound) {
    Outcome run = PluginHost("--every 0.01 --count 3 OSName 'ProcessorCount(0)'");
    ASSERT_EQ(run.status, 0);
    std::string line = "OSName = \"Mac OS X\" (ASCII)  ProcessorCount(0) = ";
    size_t rounds = 0;
    for (size_t at = 0; at < run.output.size(); at = run.output.find('\n', at) + 1) {
        EXPECT_EQ(run.output.compare(at, line.size(), line), 0) << run.output;
        ++rounds;
    }
    EXPECT_EQ(rounds, 3u) << "one line per round and nothing else: " << run.output;
}

TEST(PluginHostTest, TracePrintsTheServiceCallsOnStandardError) {
    Outcome quiet = PluginHost("PhysicalRAM", true);
    Outcome traced = PluginHost("--trace PhysicalRAM", true);
    ASSERT_EQ(traced.status, 0);
    EXPECT_EQ(quiet.output.find("os: "), std::string::npos) << "no trace unless asked";
    for (const char* line : {"host: first-stage lookup ResolverPPC\n", "host: PluginRegisterModule()\n",
                             "os: Gestalt('ramm')\n", "os: read /sys/devices/system/memory/\n"})
        EXPECT_NE(traced.output.find(line), std::string::npos) << line << " in " << traced.output;
}

// A dump of a machine that holds little: what it holds answers, what it lacks fails, and a
// machine-info that is a FIFO or a link to a device fails that one fact without a hang.
TEST(PluginHostTest, ASysrootAnswersFromItsFilesAlone) {
    TemporaryFolder folder;
    const std::string root = folder.path();
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(std::system(("mkdir -p " + root + "/proc/sys/kernel " + root + "/etc " + root +
                           "/sys/devices/system/cpu && printf 'dumped\\n' > " + root +
                           "/proc/sys/kernel/hostname && printf '0-3\\n' > " + root +
                           "/sys/devices/system/cpu/online && printf 'MemTotal: 2048 kB\\nMemFree: 1024 kB\\n' > " +
                           root + "/proc/meminfo")
                              .c_str()),
              0);
    struct Case {
        const char* name;
        const char* machineInfo;  // a shell command making etc/machine-info, or null
        const char* computerName;
    };
    const Case cases[] = {
        {"no machine-info", nullptr, "dumped"},
        {"a pretty name", "printf 'PRETTY_HOSTNAME=\"Dump Box\"\\n' > etc/machine-info", "Dump Box"},
        {"a FIFO", "mkfifo etc/machine-info", "dumped"},
        {"a link to a device", "ln -s /dev/zero etc/machine-info", "dumped"},
        {"a link to this machine's own", "ln -s /etc/hostname etc/machine-info", "dumped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -f " + root + "/etc/machine-info").c_str());
        if (c.machineInfo) {
            ASSERT_EQ(std::system(("cd " + root + " && " + c.machineInfo).c_str()), 0);
        }
        Outcome run = PluginHost("--sysroot " + root +
                                 " --json ComputerName HostName UserName SystemFont 'ProcessorCount(0)' LogicalRAM AvailableRAM");
        ASSERT_EQ(run.status, 0) << run.output;
        auto calls = nlohmann::json::parse(run.output)["calls"];
        EXPECT_EQ(calls[0]["value"]["text"], c.computerName);
        EXPECT_EQ(calls[1]["value"]["text"], "dumped");
        EXPECT_TRUE(calls[2]["value"].is_null()) << "no user of this machine";
        EXPECT_TRUE(calls[3]["value"].is_null()) << "no font of this machine";
        EXPECT_EQ(calls[4]["value"], 4);
        EXPECT_EQ(calls[5]["value"], 2048.0 * 1024);
        EXPECT_EQ(calls[6]["value"], -1.0) << "a dump does not say its page size";
    }
}

// The description of a dump states the files the module reads as the module would read them
// below it: a link in the dump names a file of the dump, never one of this machine.
TEST(PluginHostTest, ADescriptionOfASysrootStatesItsOwnFilesOnly) {
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string root = folder.path(), kPreferences = "/var/db/SystemConfiguration/preferences.xml";
    // A dump holds proc or sys, or --sysroot refuses it.
    ASSERT_EQ(std::system(("mkdir -p " + root + "/dump/proc " + root + "/dump/var/db/SystemConfiguration " + root +
                           "/elsewhere && printf outside > " + root + "/elsewhere/preferences.xml")
                              .c_str()),
              0);
    struct Case {
        const char* name;
        std::string preferences;  // a shell command making the file in the dump
        nlohmann::json stated;    // what the description states for it; null for nothing
    };
    const std::string file = root + "/dump" + kPreferences;
    const Case cases[] = {
        {"a file of the dump", "printf inside > " + file, "inside"},
        {"a link out of the dump", "ln -s ../../../../elsewhere/preferences.xml " + file, nullptr},
        {"a link to an absolute path", "ln -s " + root + "/elsewhere/preferences.xml " + file, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::system(("rm -f " + file + " && " + c.preferences).c_str()), 0);
        Outcome run = PluginHost("--sysroot " + root + "/dump --describe");
        ASSERT_EQ(run.status, 0) << run.output;
        auto files = nlohmann::json::parse(run.output).value("files", nlohmann::json::object());
        EXPECT_EQ(files.contains(kPreferences) ? files[kPreferences] : nlohmann::json(), c.stated);
    }
}


TEST(PluginHostTest, TextThatIsNoValidUTF8TravelsLosslesslyInJson) {
    Outcome run = PluginHost(kHostile + " --json Hostile");
    ASSERT_EQ(run.status, 0) << run.output;
    auto json = nlohmann::json::parse(run.output);
    EXPECT_EQ(json["calls"][0]["value"], (nlohmann::json{{"text", "\uFFFD\uFFFD\x1B]0;pwned\x07 end"},
                                                         {"exact", false},
                                                         {"encoding", 0x08000100},
                                                         {"hex", "e9ff1b5d303b70776e65640720656e64"}}));

    // The call text and the plugin's path are repaired the same way.
    TemporaryFolder directory;
    ASSERT_FALSE(directory.path().empty());
    std::string path = directory.Write("plugin\xE9\xFF.so", testing_support::ReadFile(SITQX_PLUGIN_PATH));
    run = PluginHost("--json --plugin '" + path + "' 'WinProductKey(\"\xE9\xFF\", \"b\")'");
    ASSERT_EQ(run.status, 0) << run.output;
    json = nlohmann::json::parse(run.output);
    EXPECT_EQ(json["plugin"], directory.path() + "/plugin\uFFFD\uFFFD.so");
    EXPECT_EQ(json["calls"][0]["call"], "WinProductKey(\"\uFFFD\uFFFD\", \"b\")");
}

TEST(PluginHostTest, TextOutputEscapesControlCharactersAndBadBytes) {
    Outcome run = PluginHost(kHostile + " Hostile");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find('\x1B'), std::string::npos) << "no raw escape reaches the terminal";
    EXPECT_NE(run.output.find("Hostile = \"\\xE9\\xFF\\x1B]0;pwned\\x07 end\" (UTF-8)\n"), std::string::npos)
        << run.output;
}

TEST(PluginHostTest, ExitStatusSaysWhatWentWrong) {
    struct Case {
        const char* name;
        std::string arguments;
        const char* output;
        int status;
        const char* mentions;  // in standard error, whose lines start with "plugin-host: "
    };
    const Case cases[] = {
        {"a host string kept by the plugin", kHostile + " KeepString", "/dev/null", 3, "host string s1 left alive"},
        {"a reference given back on null", kHostile + " UnlockNull", "/dev/null", 3,
         "misused the host: REALUnlockString of null"},
        {"the listing meets both", kHostile + " --json", "/dev/null", 3, "host string"},
        {"standard output cannot be written", kHostile + " Hostile", "/dev/full", 4, "cannot write standard output"},
        {"the listing cannot be written", "--json", "/dev/full", 4, "cannot write standard output"},
        {"an entry that is data, not a function", std::string("--plugin ") + SITQX_DATA_ENTRY_PLUGIN, "/dev/null", 1,
         "is not a function"},
        {"a plugin named without a slash is looked for here, not on the library path", "--plugin libc.so.6",
         "/dev/null", 1, "./libc.so.6"},
        {"a device is not opened as a plugin", "--plugin /dev/zero", "/dev/null", 1, "not a regular file"},
        {"a directory is not opened either", "--plugin /", "/dev/null", 1, "not a regular file"},
        {"an old host version within range", "--host-version 5.5 OSName", "/dev/null", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = ErrorsOf(c.arguments, c.output);
        EXPECT_EQ(run.status, c.status) << run.output;
        if (*c.mentions) {
            EXPECT_EQ(run.output.rfind("plugin-host: ", 0), 0u) << run.output;
            EXPECT_NE(run.output.find(c.mentions), std::string::npos) << run.output;
        }
    }
}

TEST(PluginHostTest, PluginNamedWithoutASlashIsAFileInTheWorkingDirectory) {
    std::string path = SITQX_PLUGIN_PATH;
    size_t slash = path.rfind('/');
    Outcome run = PluginHost("--plugin " + path.substr(slash + 1) + " --verbose OSName", true, path.substr(0, slash));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("plugin: ./SystemInformationTQX"), std::string::npos) << run.output;
}

// Each lscpu dump answers as the machine it was taken from: the counts in every mode and the
// clocks that lscpu reports of the same files (see LiveProcessor_test.cpp for the lines), the
// type only for the PowerPC models that have one, and nothing of this machine (no font).
TEST(PluginHostTest, SysrootAnswersAsTheDumpedMachine) {
    const std::string calls =
        "ProcessorCount 'ProcessorCount(1)' 'ProcessorCount(2)' 'ProcessorCount(3)' CPUSpeed "
        "_CPUSpeedHz BusSpeed _BusSpeed _CPUCount _CurrentProcessorSpeed _MaximumProcessorSpeed "
        "_MinimumProcessorSpeed CPUBrandString _GetCPUName SystemFont";
    struct Case {
        const char* dump;
        nlohmann::json values;
    };
    const Case cases[] = {
        {"x86_64-dell_e4310",
         {4, 2, 4, 4, 2667e6, 2667e6, -1.0, -1, 4, 1199, 2667, 1199, nullptr, nullptr, nullptr}},
        {"ppc64-POWER7",
         {16, 4, 16, 16, 3000e6, 3000e6, -1.0, -1, 16, 0, 0, 0, nullptr, nullptr, nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        Outcome run = PluginHost("--json --sysroot " + std::string(SITQX_FIXTURES) + "/" + c.dump +
                                 " " + calls);
        ASSERT_EQ(run.status, 0);
        auto json = nlohmann::json::parse(run.output);
        nlohmann::json values = nlohmann::json::array();
        for (const auto& call : json["calls"])
            values.push_back(call["value"]);
        EXPECT_EQ(values, c.values);
    }
}

// The system font of this machine is the family fontconfig's own tool names, where the library
// for the plugin's architecture is installed, and no font where it is not.
TEST(PluginHostTest, SystemFontIsWhatFcMatchNames) {
    CommandResult fcMatch = testing_support::RunCommand("fc-match -f '%{family[0]}' sans-serif");
    ASSERT_NE(fcMatch.status, -1) << "the shell that runs fc-match could not be run";
    const std::string& family = fcMatch.output;
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library) dlclose(library);
    if (library && (fcMatch.status != 0 || family.empty())) GTEST_SKIP() << "fc-match is not installed";

    Outcome run = PluginHost("--json SystemFont");
    ASSERT_EQ(run.status, 0);
    auto json = nlohmann::json::parse(run.output);
    const auto& value = json["calls"][0]["value"];
    if (!library) {
        EXPECT_TRUE(value.is_null()) << value.dump();
        return;
    }
    ASSERT_TRUE(value.is_object()) << value.dump();
    EXPECT_EQ(value["text"], macos::live::MacRomanFontName(family));
    EXPECT_EQ(value["encoding"], 0);
}

// What a separate tool says of this machine's processors: its online ones, and their distinct
// cores (lscpu numbers each core once, whatever ids the kernel gives).
std::optional<int> LscpuCount(const char* column) {
    auto lines = CommandOutput(std::string("lscpu -p=") + column + " 2>/dev/null | grep -v '^#' | sort -u | wc -l");
    int count = lines ? std::atoi(lines->c_str()) : 0;
    if (count <= 0) return std::nullopt;
    return count;
}

TEST(PluginHostTest, ThisMachinesCountsAgreeWithLscpu) {
    auto processors = LscpuCount("CPU");
    auto cores = LscpuCount("CORE");
    if (!processors || !cores) GTEST_SKIP() << "lscpu is not installed";
    Outcome run = PluginHost("--json ProcessorCount 'ProcessorCount(1)' 'ProcessorCount(2)'");
    ASSERT_EQ(run.status, 0);
    auto json = nlohmann::json::parse(run.output);
    EXPECT_EQ(json["calls"][0]["value"], *processors);
    EXPECT_EQ(json["calls"][1]["value"], *cores) << "mode 1: the physical count";
    EXPECT_EQ(json["calls"][2]["value"], *processors) << "mode 2: the logical count";
}

// The whole report runs in the one process that was started: nothing forks or runs a program
// (the font comes from the fontconfig library, not fc-match). Seen with strace, on the native leg:
// an emulator and the sanitizers' runtimes start threads and helpers of their own.
TEST(PluginHostTest, TheReportStartsNoProcess) {
    if (!testing_support::Emulator().empty() || SITQX_INSTRUMENTED)
        GTEST_SKIP() << "only a plain native build shows the plugin's own process calls";
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string trace = folder.Path("trace");
    CommandResult run = testing_support::RunCommand("strace -f -qq -o " + Quoted(trace) + " -e trace=process " +
                                                    Quoted(testing_support::PluginHostPath()) + " --json");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(nlohmann::json::parse(run.output)["methods"].size(), 59u);
    std::istringstream in(testing_support::ReadFile(trace));
    std::vector<std::string> started;
    for (std::string line; std::getline(in, line);)
        if (line.find("execve(") != std::string::npos || line.find("fork(") != std::string::npos ||
            line.find("clone") != std::string::npos)
            started.push_back(line);
    ASSERT_EQ(started.size(), 1u) << "only plugin-host's own start: " << started.back();
    EXPECT_NE(started[0].find("execve("), std::string::npos) << started[0];
}

}  // namespace
