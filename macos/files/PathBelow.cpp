#include "macos/files/PathBelow.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <vector>

namespace macos {
namespace {

// Links followed in one path before it is refused, as the kernel's own limit.
constexpr int kLinkLimit = 40;
// Times the kernel's resolution is tried again when a rename below the root made it give up.
constexpr int kKernelAttempts = 8;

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

// The descriptors of the directories from the root down to where the walk stands; the root's
// own descriptor is the caller's and is never closed here.
class Chain {
  public:
    explicit Chain(int rootFd) : rootFd_(rootFd) {}
    ~Chain() { Clear(); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    int Current() const { return fds_.empty() ? rootFd_ : fds_.back(); }
    void Push(int fd) { fds_.push_back(fd); }
    void Up() {
        if (fds_.empty()) return;
        close(fds_.back());
        fds_.pop_back();
    }
    void Clear() {
        while (!fds_.empty()) Up();
    }
    // The descriptor where the walk stands, now the caller's.
    int Release() {
        if (fds_.empty()) return fcntl(rootFd_, F_DUPFD_CLOEXEC, 0);
        int fd = fds_.back();
        fds_.pop_back();
        return fd;
    }

  private:
    int rootFd_;
    std::vector<int> fds_;
};

}  // namespace

int WalkPathBelow(int rootFd, const std::string& path, bool& notFound) {
    notFound = false;
    std::deque<std::string> pending = Components(path);
    Chain chain(rootFd);
    int links = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            chain.Up();
            continue;
        }
        int fd = openat(chain.Current(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            notFound = errno == ENOENT || errno == ENOTDIR;
            return -1;
        }
        struct stat facts;
        if (fstat(fd, &facts) != 0) {
            close(fd);
            return -1;
        }
        if (S_ISLNK(facts.st_mode)) {
            char target[4096];
            ssize_t length = ++links > kLinkLimit ? -1 : readlinkat(fd, "", target, sizeof target);
            close(fd);
            if (length <= 0 || size_t(length) == sizeof target) return -1;
            std::string text(target, size_t(length));
            if (text.find('\0') != std::string::npos) return -1;
            if (text[0] == '/') chain.Clear();
            auto more = Components(text);
            pending.insert(pending.begin(), more.begin(), more.end());
            continue;
        }
        chain.Push(fd);
        // What is not the last component must be a directory to go on from, as for the kernel.
        if (!pending.empty() && !S_ISDIR(facts.st_mode)) {
            notFound = true;
            return -1;
        }
    }
    return chain.Release();
}

int OpenPathBelow(int rootFd, const std::string& path, bool& notFound) {
    notFound = false;
    open_how how = {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < kKernelAttempts; ++attempt) {
        long fd = syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
        if (fd >= 0) return int(fd);
        // EAGAIN: a rename below the root during the resolution, which the kernel will not vouch
        // for; resolved again.
        if (errno == EAGAIN || errno == EINTR) continue;
        // No openat2 (an older kernel, or a filter that refuses system calls it does not know).
        if (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG)
            return WalkPathBelow(rootFd, path, notFound);
        notFound = errno == ENOENT || errno == ENOTDIR;
        return -1;
    }
    return -1;
}

int ReopenForReading(int pathFd) {
    char name[40];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", pathFd);
    return open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

}  // namespace macos
