#include "macos/sources/described/assembly/BoundedRead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace macos::described {

bool ReadUpTo(int fd, std::string& text, size_t limit) {
    // A file says its size: room for it at once, not the twice its size that growing by
    // appending can hold at the end.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        text.reserve(std::min(limit, text.size() + size_t(status.st_size)));
    char buffer[65536];
    while (text.size() < limit) {
        ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        text.append(buffer, size_t(got));
    }
    return true;
}

std::string LargerThan(size_t limit) {
    return "larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
}

}  // namespace macos::described
