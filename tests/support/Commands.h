// Running a separate program from a test, as a person would in a shell, and the folders a test
// makes for what it installs or unpacks.
#pragma once
#include <string>

namespace testing_support {

struct CommandResult {
    int status;          // the exit status, or -1 when the command did not exit normally
    std::string output;  // standard output, with standard error joined when asked
};

// Runs the command line with /bin/sh; standard error goes to the output when withErrors is set,
// otherwise it is dropped.
CommandResult RunCommand(const std::string& command, bool withErrors = false);

// The argument quoted for /bin/sh.
std::string Quoted(const std::string& argument);

// A new empty folder below TMPDIR (or /tmp), removed with everything in it by RemoveTree.
std::string MakeTemporaryFolder();
void RemoveTree(const std::string& folder);

}  // namespace testing_support
