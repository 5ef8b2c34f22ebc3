// What the command-line host says on standard error about its machine: a capture's warnings
// folded by kind, nothing with --quiet, a warning beside an answer that tells nothing of the
// machine and for captures of two machines, and a usage error for a machine named twice or a
// dump that is none. A capture piped in reads as the file does.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing_support::CapturePath;
using testing_support::CommandResult;
using testing_support::Quoted;
using testing_support::RunCommand;
using testing_support::TemporaryFolder;

// Runs plugin-host with the arguments; its standard output and standard error apart.
struct Outcome {
    int status;
    std::string output, errors;
};
Outcome PluginHost(const std::string& arguments, const std::string& input = "") {
    std::string program = testing_support::PluginHostCommand(arguments);
    CommandResult errors = RunCommand("{ " + input + program + " 2>&1 >/dev/null; }");
    CommandResult output = RunCommand(input + program);
    EXPECT_EQ(errors.status, output.status);
    return {output.status, output.output, errors.output};
}

// This is compared with the whole of standard error, so a second copy of the warning, from another
// method or another round, fails the case.
const std::string kNoFact =
    "plugin-host: warning: MachineID: no identifying fact: every such machine gets this identifier\n";

TEST(HonestWarningsTest, WhatStandardErrorSays) {
    const std::string old = CapturePath("macbookpro8-3_10.6.6_ioreg-l.txt");
    const std::string mini = "--machine " + CapturePath("macmini3-1_10.7_ioreg-lw0.txt") + " --machine " +
                             CapturePath("macmini3-1_10.7_sysctl.txt");
    TemporaryFolder emptyFolder;
    const std::string empty = emptyFolder.path();
    ASSERT_EQ(RunCommand("mkdir " + Quoted(empty + "/proc")).status, 0);
    struct Case {
        const char* name;
        std::string arguments;
        std::string input;  // what comes before the program on the shell's line
        int status;
        std::string output;
        std::string errors;
    };
    const Case cases[] = {
        {"a capture cut at the terminal's width", "--machine " + old + " -n MacModel", "", 0, "MacBookPro8,3\n",
         "plugin-host: warning: " + old +
             ": 103 lines cut at 400 columns, from line 11: capture with `ioreg -lw0` to keep them whole\n"
             "plugin-host: warning: " + old + ":7823: an entry line cut short; its class is not known\n"},
        {"--quiet drops the warnings", "-q --machine " + old + " -n MacModel", "", 0, "MacBookPro8,3\n", ""},
        {"the same, abbreviated", "--qui --machine " + old + " -n MacModel", "", 0, "MacBookPro8,3\n", ""},
        {"the captures of one Mac", mini + " -n MacModel MachineID", "", 0,
         "Macmini3,1\n0E7953E195CD31562E0673F945D2B6E7\n", ""},
        {"the captures of two Macs",
         "--machine " + old + " --machine " + CapturePath("macbookpro18-1_14.4.1_sysctl-a.txt") + " -q -n MacModel", "",
         0, "MacBookPro8,3\n", ""},
        {"an identifier of no fact", "--sysroot " + empty + " -n MachineID", "", 0,
         "F681C6ED7158787DEFD4C49ADB60809B\n", kNoFact},
        {"the same in the listing, once", "--sysroot " + empty + " --json", "", 0, "", kNoFact},
        {"the same round after round, once", "--sysroot " + empty + " --every 0.01 --count 3 MachineID", "", 0, "",
         kNoFact},
        {"a Linux dump without identifying facts",
         "--sysroot " + std::string(SITQX_FIXTURES) + "/x86_64-dell_e4310 -n MachineID", "", 0,
         "F681C6ED7158787DEFD4C49ADB60809B\n", kNoFact},
        {"hw.model alone identifies", "--machine " + CapturePath("macbookpro18-1_14.4.1_sysctl-a.txt") + " -n MacModel MachineID",
         "", 0, "MacBookPro18,1\n7E8A113FBE5BF96C6A89FC019BAD3DE5\n", ""},
        {"--quiet drops it", "-q --sysroot " + empty + " -n MachineID", "", 0, "F681C6ED7158787DEFD4C49ADB60809B\n", ""},
        {"a capture piped in", "--machine - -n MacModel PhysicalRAM", "cat " + CapturePath("macmini3-1_10.7_sysctl.txt") + " | ",
         0, "Macmini3,1\n2147483648\n", ""},
        {"a capture redirected", "--machine - -n MacModel", "< " + CapturePath("macmini3-1_10.7_sysctl.txt") + " ", 0,
         "Macmini3,1\n", ""},
        {"standard input of no capture", "--machine - -n MacModel", "printf 'Dear support,\\n' | ", 2, "",
         "plugin-host: -: not a machine file, nor ioreg, sysctl, sw_vers, vm_stat or System Profiler output\n"},
        {"standard input twice", "--machine - --machine - OSName", "", 2, "",
         "plugin-host: --machine - reads standard input, which can be read once\n"},
        {"an empty sysroot", "--sysroot " + empty + "/proc OSName", "", 2, "",
         "plugin-host: --sysroot " + empty + "/proc holds neither proc nor sys: no dump of a Linux machine\n"},
        {"a machine and a sysroot", "--sysroot " + empty + " --machine " + old + " OSName", "", 2, "",
         "plugin-host: --machine and --sysroot each name the machine: give one of them\n"},
        {"calls after --describe", "--describe PhysicalRAM", "", 2, "",
         "plugin-host: --describe prints the whole machine and takes no CALL, not PhysicalRAM\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = PluginHost(c.arguments, c.input);
        EXPECT_EQ(run.status, c.status);
        if (!c.output.empty() || c.status != 0) {
            EXPECT_EQ(run.output, c.output);
        }
        EXPECT_EQ(run.errors, c.errors);
    }
}

// Captures of two Macs: each fact they state otherwise is one line naming both files, and the
// answers are still given.
TEST(HonestWarningsTest, CapturesOfTwoMacsAreNamed) {
    const std::string old = CapturePath("macbookpro8-3_10.6.6_ioreg-l.txt");
    const std::string sysctl = CapturePath("macbookpro18-1_14.4.1_sysctl-a.txt");
    Outcome run = PluginHost("--machine " + old + " --machine " + sysctl + " -n MacModel");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "MacBookPro8,3\n");
    for (const std::string& line :
         {"plugin-host: warning: the files disagree on the model: " + old + " says MacBookPro8,3, " + sysctl +
              " says MacBookPro18,1\n",
          // line 6's build 10J3210 is 10.6.6 in the builds table; the sysctl states its version
          "plugin-host: warning: the build 10J3210 (" + old + ":6) is 10.6.6, but " + sysctl +
              ":316 states 14.4.1\n"})
        EXPECT_NE(run.errors.find(line), std::string::npos) << run.errors;
}

}  // namespace
