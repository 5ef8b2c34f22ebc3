// Every output of the command-line host meets a reader that went away and a full device as the
// tools of a pipeline do: it ends by SIGPIPE without a word (the shell's 141), and a write that
// fails otherwise is one line on standard error and exit status 4.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"

namespace {

using testing_support::CapturePath;
using testing_support::PluginHostCommand;
using testing_support::Quoted;
using testing_support::RunCommand;

struct Ending {
    bool byBrokenPipe;   // killed by SIGPIPE, or exited with the shell's number for it
    int status;          // the exit status, -1 when killed
    std::string errors;  // standard error
};

// Runs plugin-host with standard output the write end of a pipe whose read end is closed before it
// starts, so its first write meets no reader, whatever the timing.
Ending WithoutAReader(const std::string& arguments) {
    int output[2];
    if (pipe(output) != 0) return {false, -1, "no pipe"};
    close(output[0]);
    char errorsPath[] = "/tmp/plugin-host-errors-XXXXXX";
    int errors = mkstemp(errorsPath);
    std::string command = "exec " + testing_support::PluginHostCommand(arguments);
    pid_t child = fork();
    if (child == 0) {
        dup2(output[1], 1);
        dup2(errors, 2);
        signal(SIGPIPE, SIG_DFL);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    int status = 0;
    waitpid(child, &status, 0);
    Ending ending{false, WIFEXITED(status) ? WEXITSTATUS(status) : -1, ""};
    ending.byBrokenPipe = (WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) ||
                          (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGPIPE);
    lseek(errors, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t got; (got = read(errors, buffer, sizeof buffer)) > 0;) ending.errors.append(buffer, size_t(got));
    close(errors);
    unlink(errorsPath);
    return ending;
}

std::string Captures() {
    return "--machine " + CapturePath("macmini3-1_10.7_sysctl.txt") + " ";
}

// Every path by which the program prints: the listing, calls, values, JSON, a watch, the machine
// file, the method list, an explanation, --help and --version (a comparison below).
const char* const kOutputs[] = {
    "",
    "--json",
    "OSName PhysicalRAM",
    "--json OSName",
    "--value OSName",
    "--every 0.01 --count 3 OSName",
    "--every 0.01 --count 3 --json OSName",
    "--every 0.01 --count 3 --value OSName",
    "--list",
    "--describe",
    "--explain MachineID",
    "--json --explain HardDiscSerial",
    "--help",
    "--version",
};

// A comparison names both machines itself, so it takes no --machine: two Macs' sysctl output.
std::string Comparison(const char* form) {
    return std::string(form) + " --compare " + CapturePath("macmini3-1_10.7_sysctl.txt") + " " +
           CapturePath("macbookpro18-1_14.4.1_sysctl-a.txt");
}

TEST(StandardOutputTest, AComparisonMeetsAReaderGoneAndAFullDeviceAsTheRest) {
    for (const char* form : {"-q", "-q --json"}) {
        SCOPED_TRACE(form);
        Ending ending = WithoutAReader(Comparison(form));
        EXPECT_TRUE(ending.byBrokenPipe) << "exit status " << ending.status;
        EXPECT_EQ(ending.errors, "");
        auto run = RunCommand("{ " + PluginHostCommand(Comparison(form)) + " 2>&1 >/dev/full; }");
        EXPECT_EQ(run.status, 4);
        EXPECT_EQ(run.output, "plugin-host: cannot write standard output: No space left on device\n");
    }
}

TEST(StandardOutputTest, AReaderThatWentAwayEndsTheProgramQuietly) {
    for (const char* arguments : kOutputs) {
        for (std::string machine : {std::string(), Captures()}) {
            std::string line = machine + arguments;
            SCOPED_TRACE(line);
            Ending ending = WithoutAReader(line);
            EXPECT_TRUE(ending.byBrokenPipe) << "exit status " << ending.status;
            EXPECT_EQ(ending.errors, "");
        }
    }
}

TEST(StandardOutputTest, AFullDeviceIsExitStatusFourWithOneLine) {
    for (const char* arguments : kOutputs) {
        SCOPED_TRACE(arguments);
        auto run = RunCommand("{ " + PluginHostCommand(arguments) + " 2>&1 >/dev/full; }");
        EXPECT_EQ(run.status, 4);
        EXPECT_EQ(run.output, "plugin-host: cannot write standard output: No space left on device\n");
    }
}

// As `vmstat 1 | head -2` ends: the watch ends when head has its lines, with SIGPIPE's status.
TEST(StandardOutputTest, AWatchIntoHeadEndsWithTheStatusOfSigpipe) {
    if (std::system("bash -c true") != 0) GTEST_SKIP() << "bash is not installed";
    auto run = RunCommand("bash -c " +
                              Quoted(PluginHostCommand("--every 0.05 AvailableRAM") +
                                     " 2>&1 | head -2; echo \"status ${PIPESTATUS[0]}\""),
                          true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(run.output.find("status")), "status 141\n") << run.output;
    EXPECT_EQ(run.output.find("plugin-host:"), std::string::npos) << run.output;
}

}  // namespace
