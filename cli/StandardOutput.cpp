#include "cli/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/StandardError.h"

namespace cli {

void CatchBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

namespace {
// Why the first write that failed failed (0: none failed, or it did not say), and whether that
// was said: once is enough.
int gFirstFailure = 0;
bool gSaid = false;
}  // namespace

void Print(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && !gFirstFailure)
        gFirstFailure = errno;
}

bool FlushStandardOutput() {
    errno = 0;
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written) return true;
    int reason = gFirstFailure ? gFirstFailure : errno;
    if (reason == EPIPE) {
        // The death a reader of a pipe expects of its writer, whatever this process was started
        // with; _exit with the shell's number for it should the signal not end the process.
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
        _exit(128 + SIGPIPE);
    }
    if (!gSaid)
        PrintErrorLine(std::string("plugin-host: cannot write standard output") +
                       (reason ? std::string(": ") + std::strerror(reason) : std::string()));
    gSaid = true;
    return false;
}

}  // namespace cli
