#include "cli/StandardOutput.h"

#include <poll.h>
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

namespace {

// A failed write: the end by SIGPIPE when the reader went away, else false with its line.
bool Failed(int reason) {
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

}  // namespace

bool FlushStandardOutput() {
    errno = 0;
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (written) return true;
    return Failed(gFirstFailure ? gFirstFailure : errno);
}

bool WriteWhole(std::string_view text, bool (*stop)()) {
    if (!FlushStandardOutput()) return false;
    size_t done = 0;
    while (done < text.size()) {
        if (done == 0 && stop && stop()) return true;
        ssize_t wrote = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (wrote > 0) {
            done += size_t(wrote);
        } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard output left non-blocking by whoever started the program: wait for room.
            pollfd room{STDOUT_FILENO, POLLOUT, 0};
            poll(&room, 1, -1);
        } else if (wrote == 0 || errno != EINTR) {
            if (!gFirstFailure) gFirstFailure = wrote < 0 ? errno : 0;
            return Failed(gFirstFailure);
        }
    }
    return true;
}

}  // namespace cli
