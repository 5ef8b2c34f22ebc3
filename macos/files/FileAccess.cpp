#include "macos/files/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "macos/files/PathBelow.h"

namespace macos {
namespace {

bool ValidPath(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.find('\0') == std::string::npos;
}

// An open descriptor, closed with its holder.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int open) : fd(open) {}
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// An O_PATH descriptor of what the path names below the root, which opens nothing: a device or a
// FIFO is only ever opened for reading once its type is known.
int OpenPathOf(const std::string& root, const std::string& path, bool& notFound) {
    notFound = false;
    if (!ValidPath(path)) return -1;
    if (root == "/") {
        int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) notFound = errno == ENOENT || errno == ENOTDIR;
        return fd;
    }
    if (!ValidPath(root)) return -1;
    Descriptor rootDir(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (rootDir.fd < 0) return -1;
    return OpenPathBelow(rootDir.fd, path, notFound);
}

// Opens the path below the root for reading when it is of the type asked for (a regular file or
// a directory), never blocking; -1 otherwise.
int OpenBelow(const std::string& root, const std::string& path, bool directory, bool& notFound) {
    Descriptor named(OpenPathOf(root, path, notFound));
    if (named.fd < 0) return -1;
    struct stat facts;
    if (fstat(named.fd, &facts) != 0) return -1;
    if (directory) {
        if (!S_ISDIR(facts.st_mode)) return -1;
        return openat(named.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (!S_ISREG(facts.st_mode)) return -1;
    return ReopenForReading(named.fd);
}

}  // namespace

namespace {

// Reads the regular file below the root chunk by chunk, handing each to `take` (which returns
// false to stop) and, at the end of the file, an empty chunk. Kernel files report no size, so the
// limit, not the size, bounds the read: with `stopAtLimit` the reading stops there (the start of a
// file), otherwise a file larger than the limit is refused.
template <typename Take>
FileResult ReadRegularBelow(const std::string& root, const std::string& path, size_t limit,
                            bool stopAtLimit, Take&& take) {
    bool notFound = false;
    int fd = OpenBelow(root, path, false, notFound);
    if (fd < 0) return notFound ? FileResult::NotFound : FileResult::Refused;
    struct stat facts;
    FileResult result = FileResult::Refused;
    if (fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) {
        result = FileResult::Read;
        char buffer[16384];
        size_t total = 0;
        while (!stopAtLimit || total < limit) {
            size_t wanted = stopAtLimit ? std::min(sizeof buffer, limit - total) : sizeof buffer;
            ssize_t got = read(fd, buffer, wanted);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 || total + size_t(got) > limit) {
                result = FileResult::Refused;
                break;
            }
            if (got == 0) {
                take(buffer, 0);
                break;
            }
            total += size_t(got);
            if (!take(buffer, size_t(got))) break;
        }
    }
    close(fd);
    return result;
}

}  // namespace

FileResult ReadFileBelow(const std::string& root, const std::string& path, size_t limit,
                         std::string& bytes) {
    bytes.clear();
    FileResult result =
        ReadRegularBelow(root, path, limit, false, [&](const char* chunk, size_t size) {
            bytes.append(chunk, size);
            return true;
        });
    if (result != FileResult::Read) bytes.clear();
    return result;
}

FileResult ReadLinesBelow(const std::string& root, const std::string& path, size_t lineLimit,
                          size_t limit, const EachLine& each) {
    std::string line;
    bool whole = true;
    return ReadRegularBelow(root, path, limit, false, [&](const char* chunk, size_t size) {
        if (size == 0) {
            if (!line.empty() || !whole) each(line, whole);
            return false;
        }
        for (size_t i = 0; i < size; ++i) {
            if (chunk[i] == '\n') {
                if (!each(line, whole)) return false;
                line.clear();
                whole = true;
            } else if (line.size() < lineLimit) {
                line += chunk[i];
            } else {
                whole = false;
            }
        }
        return true;
    });
}

std::optional<std::string> ReadFileBelow(const std::string& root, const std::string& path,
                                         size_t limit) {
    std::string bytes;
    if (ReadFileBelow(root, path, limit, bytes) != FileResult::Read) return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadFileStartBelow(const std::string& root, const std::string& path,
                                              size_t limit) {
    std::string bytes;
    FileResult result =
        ReadRegularBelow(root, path, limit, true, [&](const char* chunk, size_t size) {
            bytes.append(chunk, size);
            return true;
        });
    if (result != FileResult::Read) return std::nullopt;
    return bytes;
}

bool EachNameBelow(const std::string& root, const std::string& path, size_t limit,
                   const EachName& each) {
    bool notFound = false;
    int fd = OpenBelow(root, path, true, notFound);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool whole = true;
    size_t count = 0;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (++count > limit) {
            whole = false;
            break;
        }
        if (!each(name)) break;
    }
    closedir(dir);
    return whole;
}

std::vector<std::string> ListDirectoryBelow(const std::string& root, const std::string& path,
                                            size_t limit) {
    // A folder of more names than the limit is as one that cannot be read: the first names the
    // folder happens to give would answer for all of them.
    std::vector<std::string> names;
    if (!EachNameBelow(root, path, limit, [&](std::string_view name) {
            names.emplace_back(name);
            return true;
        }))
        return {};
    std::sort(names.begin(), names.end());
    return names;
}

bool ExistsBelow(const std::string& root, const std::string& path) {
    bool notFound = false;
    Descriptor named(OpenPathOf(root, path, notFound));
    return named.fd >= 0;
}

}  // namespace macos
