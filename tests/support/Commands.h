// Running a separate program from a test, as a person would in a shell: its exit status and what
// it printed, and the output of a separate tool that checks the live machine.
#pragma once
#include <optional>
#include <string>

namespace testing_support {

struct CommandResult {
    int status;          // the exit status, or -1 when the command did not exit normally
    std::string output;  // standard output, with standard error joined when asked
};

// Runs the command line with /bin/sh; standard error goes to the output when withErrors is set,
// otherwise it is dropped.
CommandResult RunCommand(const std::string& command, bool withErrors = false);

struct ProgramRun {
    int status;          // the exit status, or -1 when the command did not exit normally
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs the command line with /bin/sh, the input on its standard input (nothing to read when it is
// empty); standard output and standard error are kept apart.
ProgramRun RunProgram(const std::string& command, const std::string& input = "");

// The argument quoted for /bin/sh.
std::string Quoted(const std::string& argument);

// What a separate tool prints (line ends at the end removed), for checking the live machine; absent
// when the tool is missing, fails or prints nothing.
std::optional<std::string> CommandOutput(const std::string& command);

}  // namespace testing_support
