#include "macos/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>

namespace macos {
namespace {

// Links followed in one path before it is refused, as the kernel's own limit.
constexpr int kLinkLimit = 40;

bool ValidPath(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.find('\0') == std::string::npos;
}

std::deque<std::string> Components(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string path = ".";
    for (const auto& part : parts) path += "/" + part;
    return path;
}

// An open descriptor of the root directory, closed with its holder.
struct RootDescriptor {
    int fd = -1;
    explicit RootDescriptor(const std::string& root) {
        if (ValidPath(root)) fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    ~RootDescriptor() {
        if (fd >= 0) close(fd);
    }
    RootDescriptor(const RootDescriptor&) = delete;
    RootDescriptor& operator=(const RootDescriptor&) = delete;
};

// The path relative to the root descriptor that the absolute path names once every link in it
// is resolved inside the root; absent when a component is missing (notFound set) or links loop.
std::optional<std::string> ResolveBelow(int rootFd, const std::string& path, bool& notFound) {
    std::deque<std::string> pending = Components(path);
    std::vector<std::string> resolved;
    int links = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            if (!resolved.empty()) resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
        std::string candidate = Joined(resolved);
        struct stat facts;
        if (fstatat(rootFd, candidate.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) {
            notFound = errno == ENOENT || errno == ENOTDIR;
            return std::nullopt;
        }
        if (!S_ISLNK(facts.st_mode)) continue;
        if (++links > kLinkLimit) return std::nullopt;
        char target[4096];
        ssize_t length = readlinkat(rootFd, candidate.c_str(), target, sizeof target);
        if (length <= 0 || size_t(length) == sizeof target) return std::nullopt;
        std::string text(target, size_t(length));
        if (text.find('\0') != std::string::npos) return std::nullopt;
        resolved.pop_back();
        if (text[0] == '/') resolved.clear();
        auto more = Components(text);
        pending.insert(pending.begin(), more.begin(), more.end());
    }
    return Joined(resolved);
}

// Opens the path below the root without following anything out of it, never blocking.
int OpenBelow(const std::string& root, const std::string& path, int flags, bool& notFound) {
    notFound = false;
    if (!ValidPath(path)) return -1;
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (root == "/") {
        int fd = open(path.c_str(), flags);
        if (fd < 0) notFound = errno == ENOENT || errno == ENOTDIR;
        return fd;
    }
    RootDescriptor rootDir(root);
    if (rootDir.fd < 0) return -1;
    auto relative = ResolveBelow(rootDir.fd, path, notFound);
    if (!relative) return -1;
    int fd = openat(rootDir.fd, relative->c_str(), flags | O_NOFOLLOW);
    if (fd < 0) notFound = errno == ENOENT;
    return fd;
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
    int fd = OpenBelow(root, path, O_RDONLY, notFound);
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

std::vector<std::string> ListDirectoryBelow(const std::string& root, const std::string& path,
                                            size_t limit) {
    std::vector<std::string> names;
    bool notFound = false;
    int fd = OpenBelow(root, path, O_RDONLY | O_DIRECTORY, notFound);
    if (fd < 0) return names;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (names.size() == limit) break;
        names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool ExistsBelow(const std::string& root, const std::string& path) {
    if (!ValidPath(path)) return false;
    if (root == "/") {
        struct stat facts;
        return stat(path.c_str(), &facts) == 0;
    }
    RootDescriptor rootDir(root);
    bool notFound = false;
    return rootDir.fd >= 0 && ResolveBelow(rootDir.fd, path, notFound).has_value();
}

}  // namespace macos
