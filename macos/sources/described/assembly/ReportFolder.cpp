#include "macos/sources/described/assembly/ReportFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "macos/files/PathBelow.h"
#include "macos/sources/described/assembly/CaptureFiles.h"

namespace macos::described {
namespace {

class Walk {
  public:
    Walk(bool (*known)(std::string_view), const FolderLimits& limits, FolderContents& out)
        : known_(known), limits_(limits), out_(out) {}

    // Reads the entries of the open folder (taking the descriptor), depth levels below the top.
    void Folder(int fd, const std::string& path, int depth) {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (++entries_ > kMostFolderEntries) {
                if (!warnedEntries_)
                    out_.warnings.push_back(path + ": more than " +
                                            std::to_string(kMostFolderEntries) +
                                            " entries in the folders; the rest passed over");
                warnedEntries_ = true;
                break;
            }
            names.emplace_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            if (out_.error) break;
            Entry(::dirfd(dir), path + "/" + name, name, depth);
        }
        ::closedir(dir);
    }

  private:
    void Entry(int at, const std::string& path, const std::string& name, int depth) {
        struct stat before;
        if (::fstatat(at, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return;
        if (S_ISDIR(before.st_mode)) {
            if (depth >= limits_.depth) return;
            int fd = ::openat(at, name.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            if (fd >= 0) Folder(fd, path, depth + 1);
            return;
        }
        // Only a regular file is opened for reading: a device, a pipe or a link is passed over
        // unopened. The entry may be swapped after it was looked at, so its type is checked
        // again on a descriptor that opens nothing, and that very file is then read.
        if (!S_ISREG(before.st_mode)) return;
        int named = ::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (named < 0) return;
        struct stat now;
        if (::fstat(named, &now) != 0 || !S_ISREG(now.st_mode)) {
            ::close(named);
            return;
        }
        int fd = ReopenForReading(named);
        ::close(named);
        if (fd < 0) return;
        File(fd, path);
        ::close(fd);
    }

    void File(int fd, const std::string& path) {
        std::string text;
        if (!ReadUpTo(fd, text, kFormatProbeBytes) || !known_(text)) {
            ++out_.passedOver;
            return;
        }
        // The file may grow while it is read; one byte past the limit tells.
        if (!ReadUpTo(fd, text, limits_.fileBytes + 1)) {
            out_.warnings.push_back(path + ": skipped: " + std::strerror(errno));
            return;
        }
        if (text.size() > limits_.fileBytes) {
            out_.warnings.push_back(path + ": skipped: " + LargerThan(limits_.fileBytes));
            return;
        }
        if (out_.files.size() == limits_.files) {
            out_.error = "more than " + std::to_string(limits_.files) + " machine files";
            return;
        }
        bytes_ += text.size();
        if (bytes_ > limits_.totalBytes) {
            out_.error = "the files together are " + LargerThan(limits_.totalBytes);
            return;
        }
        out_.files.push_back({path, std::move(text)});
    }

    bool (*known_)(std::string_view);
    const FolderLimits& limits_;
    FolderContents& out_;
    size_t entries_ = 0;
    size_t bytes_ = 0;
    bool warnedEntries_ = false;
};

}  // namespace

bool IsFolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FolderContents ReadCaptureFolder(const std::string& folder, bool (*known)(std::string_view),
                                 const FolderLimits& limits) {
    FolderContents out;
    try {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            out.error = std::string("cannot be read: ") + std::strerror(errno);
            return out;
        }
        std::string base = folder;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        Walk(known, limits, out).Folder(fd, base == "/" ? "" : base, 0);
        // By path: a file of a folder and a file beside it sort by the whole path.
        std::sort(out.files.begin(), out.files.end(),
                  [](const FolderFile& a, const FolderFile& b) { return a.path < b.path; });
    } catch (const std::bad_alloc&) {
        out.files.clear();
        out.error = "too large to hold in memory";
    }
    return out;
}

}  // namespace macos::described
