#include "macos/sources/described/assembly/CaptureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "macos/files/PathBelow.h"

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

std::optional<std::string> ReadBoundedFile(const std::string& path, std::string& error, size_t limit) {
    // Only a regular file is read, and no more than the limit: its type is checked on a
    // descriptor that opens nothing, so a FIFO or a device named here is never opened at all.
    int named = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (named < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status;
    if (::fstat(named, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        ::close(named);
        return std::nullopt;
    }
    if (uint64_t(status.st_size) > limit) {
        error = LargerThan(limit);
        ::close(named);
        return std::nullopt;
    }
    int fd = ReopenForReading(named);
    ::close(named);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // The file may grow while it is read; the limit holds all the same.
    std::string text;
    bool readAll = ReadUpTo(fd, text, limit + 1);
    int reason = errno;
    ::close(fd);
    if (!readAll || text.size() > limit) {
        error = readAll ? LargerThan(limit) : std::strerror(reason);
        return std::nullopt;
    }
    return text;
}


std::optional<std::string> ReadBoundedStandardInput(size_t limit, std::string& error) {
    // One byte past the limit tells a larger input.
    std::string text;
    if (!ReadUpTo(STDIN_FILENO, text, limit + 1)) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (text.size() > limit) {
        error = LargerThan(limit);
        return std::nullopt;
    }
    return text;
}

}  // namespace macos::described
