/*
 * Runs shell command lines through popen, quotes arguments for them, and makes and removes
 * temporary folders.
 */
#include "tests/support/Commands.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

CommandResult RunCommand(const std::string& command, bool withErrors) {
    CommandResult run{-1, ""};
    FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    int status = pclose(pipe);
    // A signal that kills the shell gives -1, while a program the shell cannot find is an ordinary
    // exit with 127.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds
    // \' and reopens it: it's becomes 'it'\''s'.
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string MakeTemporaryFolder() {
    const char* directory = std::getenv("TMPDIR");
    std::string pattern =
        std::string(directory && *directory ? directory : "/tmp") + "/sitqx-test-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

void RemoveTree(const std::string& folder) {
    if (!folder.empty()) RunCommand("rm -rf " + Quoted(folder));
}

}  // namespace testing_support
