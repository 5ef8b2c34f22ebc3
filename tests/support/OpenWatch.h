// Which files in a folder were opened, as the kernel's inotify tells it: an open for reading or
// writing is an event, an O_PATH descriptor (which opens nothing) is none. A test that a device
// or a FIFO is never opened watches its folder while the reader runs.
#pragma once
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

namespace testing_support {

class OpenWatch {
  public:
    // Watches the folder; Works() is false where the system has no inotify.
    explicit OpenWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Works() const { return fd_ >= 0; }
    // The names opened in the folder since the last call ("." for the folder itself).
    std::set<std::string> Opened() {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[16384];
        ssize_t got;
        while (fd_ >= 0 && (got = read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof event;
                names.insert(event.len ? std::string(name, strnlen(name, event.len)) : ".");
                at += ssize_t(sizeof event + event.len);
            }
        }
        return names;
    }

  private:
    int fd_;
};

}  // namespace testing_support
