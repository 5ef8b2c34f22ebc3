#include "macos/sources/described/assembly/ReportFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "macos/files/PathBelow.h"
#include "macos/sources/described/assembly/Archive.h"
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
            Unreadable(path);
            ::close(fd);
            return;
        }
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            // Every entry, however many: which ones are read must not hang on the order the
            // listing gives them in. The limits count the captures read, so other files cost
            // their names and a look at their first bytes.
            names.emplace_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            if (out_.error) break;
            Entry(::dirfd(dir), path + "/" + name, name, depth);
        }
        ::closedir(dir);
    }

    // The archive's members as files of the folder: an archive that cannot be read is passed
    // over with a warning, as a file is, unless it was named itself (`named`), when it is the
    // folder's error.
    void Archive(const std::string& path, std::string_view bytes, bool named) {
        FolderLimits left = limits_;
        left.files = limits_.files - std::min(limits_.files, out_.files.size());
        left.totalBytes = limits_.totalBytes - std::min(limits_.totalBytes, bytes_);
        ArchiveContents archive = ReadArchive(path, bytes, known_, left);
        if (archive.refused) {
            if (named) out_.error = std::move(archive.refused);
            else out_.warnings.push_back(path + ": skipped: " + *archive.refused);
            return;
        }
        if (archive.held.error) {
            out_.error = std::move(archive.held.error);
            return;
        }
        for (auto& warning : archive.held.warnings) out_.warnings.push_back(std::move(warning));
        out_.passedOver += archive.held.passedOver;
        for (auto& file : archive.held.files) {
            if (out_.error) break;
            Hold(std::move(file.path), std::move(file.text));
        }
    }

  private:
    // What could not be read is named with its reason, as a file named itself would be; an entry
    // gone since the listing is not.
    void Unreadable(const std::string& path) {
        if (errno != ENOENT) out_.warnings.push_back(path + ": skipped: cannot be read: " + std::strerror(errno));
    }

    void Entry(int at, const std::string& path, const std::string& name, int depth) {
        struct stat before;
        if (::fstatat(at, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return Unreadable(path);
        if (S_ISDIR(before.st_mode)) {
            if (depth >= limits_.depth) return;
            int fd = ::openat(at, name.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) return Unreadable(path);
            Folder(fd, path, depth + 1);
            return;
        }
        // Only a regular file is opened for reading: a device, a pipe or a link is passed over
        // unopened. The entry may be swapped after it was looked at, so its type is checked
        // again on a descriptor that opens nothing, and that very file is then read.
        if (!S_ISREG(before.st_mode)) return;
        int named = ::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (named < 0) return Unreadable(path);
        struct stat now;
        if (::fstat(named, &now) != 0 || !S_ISREG(now.st_mode)) {
            ::close(named);
            return;
        }
        int fd = ReopenForReading(named);
        int reason = errno;
        ::close(named);
        if (fd < 0) {
            errno = reason;
            return Unreadable(path);
        }
        File(fd, path);
        ::close(fd);
    }

    void File(int fd, const std::string& path) {
        std::string text;
        if (ArchiveKindOf(path) != ArchiveKind::None) {
            // One byte past the bound tells a larger archive.
            if (!ReadUpTo(fd, text, kMostArchiveBytes + 1))
                out_.warnings.push_back(path + ": skipped: " + std::strerror(errno));
            else if (text.size() > kMostArchiveBytes)
                out_.warnings.push_back(path + ": skipped: " + LargerThan(kMostArchiveBytes));
            else
                Archive(path, text, false);
            return;
        }
        if (!ReadUpTo(fd, text, kFormatProbeBytes)) return Unreadable(path);
        if (!known_(text)) {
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
        Hold(path, std::move(text));
    }

    void Hold(std::string path, std::string text) {
        if (auto past = PastLimits(limits_, out_.files.size() + 1, bytes_ + text.size())) {
            out_.error = std::move(past);
            return;
        }
        bytes_ += text.size();
        out_.files.push_back({std::move(path), std::move(text)});
    }

    bool (*known_)(std::string_view);
    const FolderLimits& limits_;
    FolderContents& out_;
    size_t bytes_ = 0;
};

}  // namespace

bool IsFolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsFolderOrArchive(const std::string& path) {
    return IsFolder(path) || ArchiveKindOf(path) != ArchiveKind::None;
}

std::optional<std::string> PastLimits(const FolderLimits& limits, size_t files, size_t bytes) {
    if (files > limits.files) return "more than " + std::to_string(limits.files) + " machine files";
    if (bytes > limits.totalBytes) return "the files together are " + LargerThan(limits.totalBytes);
    return std::nullopt;
}

FolderContents ReadCaptureFolder(const std::string& folder, bool (*known)(std::string_view),
                                 const FolderLimits& limits) {
    FolderContents out;
    try {
        // An archive named itself, not a folder that happens to end as one.
        if (ArchiveKindOf(folder) != ArchiveKind::None && !IsFolder(folder)) {
            std::string reason;
            auto bytes = ReadBoundedFile(folder, reason, kMostArchiveBytes);
            if (!bytes) {
                out.error = "cannot be read: " + reason;
                return out;
            }
            Walk(known, limits, out).Archive(folder, *bytes, true);
            if (out.error) out.files.clear();
            return out;
        }
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            out.error = std::string("cannot be read: ") + std::strerror(errno);
            return out;
        }
        std::string base = folder;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        Walk(known, limits, out).Folder(fd, base == "/" ? "" : base, 0);
        // By path: a file of a folder and a file beside it sort by the whole path.
        std::stable_sort(out.files.begin(), out.files.end(),
                  [](const FolderFile& a, const FolderFile& b) { return a.path < b.path; });
    } catch (const std::bad_alloc&) {
        out.files.clear();
        out.error = "too large to hold in memory";
    }
    return out;
}

}  // namespace macos::described
