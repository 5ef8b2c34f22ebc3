#include "macos/described/StandardInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace macos::described {

std::optional<std::string> ReadBoundedStandardInput(size_t limit, std::string& error) {
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) return text;
        if (text.size() + size_t(got) > limit) {
            error = "larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
            return std::nullopt;
        }
        text.append(buffer, size_t(got));
    }
}

}  // namespace macos::described
