// The files of the live machine, below its root: "/" for this machine, or a directory holding a
// dump of another machine's /proc, /sys and /etc. Every read is bounded and of regular files
// only (see macos/files/FileAccess.h), and is recorded while the call log is on, so a test sees which
// files a query opened.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "macos/files/FileAccess.h"

namespace macos::live {

// The bytes a kernel text file of one fact can need: far above any such file, far below memory.
constexpr size_t kSmallFileLimit = 64 * 1024;
// /proc/cpuinfo grows with the processors: a few kilobytes each.
constexpr size_t kCPUInfoLimit = 8 << 20;

class LiveFiles {
  public:
    explicit LiveFiles(std::string root);
    const std::string& Root() const { return root_; }
    // Whether the root is this machine's own, so the kernel's calls (sysinfo, uname, the password
    // database) speak for it; below any other root only its files do.
    bool IsThisMachine() const { return root_ == "/"; }
    // The whole file, or absent when it cannot be read or is larger than the limit.
    std::optional<std::string> Read(const std::string& path, size_t limit = kSmallFileLimit) const;
    // The first bytes of the file, at most the limit, or absent when it cannot be read.
    std::optional<std::string> ReadStart(const std::string& path, size_t limit) const;
    // Each line of the file to `each`, as ReadLinesBelow gives them; false when it cannot be read
    // whole within the limit.
    bool ReadLines(const std::string& path, size_t lineLimit, size_t limit,
                   const EachLine& each) const;
    // The names in a directory, sorted; empty when it cannot be read.
    std::vector<std::string> List(const std::string& path) const;
    // Each name in a directory to `each`, as EachNameBelow gives them; false when the directory
    // cannot be read or holds more than `limit` names.
    bool EachName(const std::string& path, size_t limit, const macos::EachName& each) const;
    bool Exists(const std::string& path) const;

  private:
    std::string root_;
};

}  // namespace macos::live
