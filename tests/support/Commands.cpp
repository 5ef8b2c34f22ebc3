/*
 * Runs shell commands for tests in three ways. RunCommand and CommandOutput read one stream
 * through a pipe until it ends, and then collect the exit status. RunProgram forks a shell itself,
 * because it must supply input and keep output and errors apart, and reads both after the child
 * has ended.
 */
#include "tests/support/Commands.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace testing_support {

namespace {

// The status as RunCommand and RunProgram give it.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The child wrote through a shared file offset, which now stands at the end of its output, so
// reading has to start by rewinding.
std::string ReadFrom(FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
    return text;
}

}  // namespace

CommandResult RunCommand(const std::string& command, bool withErrors) {
    CommandResult run{-1, ""};
    FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    run.status = ExitStatus(pclose(pipe));
    return run;
}

// The three streams are unnamed temporary files rather than pipes: the program may fill either
// output before it reads its input, and nothing has to be read while it runs.
ProgramRun RunProgram(const std::string& command, const std::string& input) {
    ProgramRun run{-1, "", ""};
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    if (in && out && err && std::fwrite(input.data(), 1, input.size(), in) == input.size() &&
        std::fflush(in) == 0) {
        // The child shares this offset too: without the rewind it would start at the end of the
        // input and read nothing.
        std::rewind(in);
        pid_t child = fork();
        if (child == 0) {
            dup2(fileno(in), 0);
            dup2(fileno(out), 1);
            dup2(fileno(err), 2);
            for (FILE* file : {in, out, err})
                if (fileno(file) > 2) close(fileno(file));
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached when the shell could not be started. _exit skips the exit handlers and stdio
            // buffers copied from the test process, which would otherwise run or be flushed twice.
            _exit(127);
        }
        int status = 0;
        pid_t waited;
        // A signal can interrupt the wait before the child has ended, so it is tried again.
        while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        // After a failed fork child is -1, and the status stays -1 with both texts empty.
        if (child > 0 && waited == child) {
            run.status = ExitStatus(status);
            run.output = ReadFrom(out);
            run.errors = ReadFrom(err);
        }
    }
    for (FILE* file : {in, out, err})
        if (file) std::fclose(file);
    return run;
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::optional<std::string> CommandOutput(const std::string& command) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buffer[256];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    if (pclose(pipe) != 0 || text.empty()) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace testing_support
