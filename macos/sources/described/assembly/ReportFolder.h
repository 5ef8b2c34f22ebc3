// A folder of captures, as a report tool writes one or a support ticket's attachments unpack:
// the regular files below it whose first bytes are of a known format, and the members of the
// archives among them, read within limits. Links
// are not followed and nothing but a regular file is opened, so a folder cannot lead the reading
// elsewhere or block it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace macos::described {

// Levels of folders below the one named that are searched, unless the caller says otherwise.
constexpr int kFolderDepth = 4;

struct FolderLimits {
    size_t fileBytes = 0;   // a file larger than this is passed over with a warning
    size_t files = 0;       // more files of a known format than this: the folder is refused
    size_t totalBytes = 0;  // more bytes in them than this: the folder is refused
    int depth = kFolderDepth;  // levels of folders below the one named that are searched
};

struct FolderFile {
    std::string path;  // the folder's path, "/", and the path below it
    std::string text;
};

struct FolderContents {
    std::vector<FolderFile> files;  // by path
    // One line each, "PATH: message", for a file of a known format that was passed over.
    std::vector<std::string> warnings;
    std::optional<std::string> error;  // the folder cannot be read, or holds too much
    size_t passedOver = 0;             // regular files of no known format
};

// How much of a file is read to judge its format.
constexpr size_t kFormatProbeBytes = 64 * 1024;

// Whether the path names a folder (a link to one included).
bool IsFolder(const std::string& path);
// Whether the path names a folder, or is named as an archive (Archive.h), which is read as the
// folder it holds.
bool IsFolderOrArchive(const std::string& path);
// Why `files` files of `bytes` bytes in all are past the limits, as the folder's error; absent
// while they are within them.
std::optional<std::string> PastLimits(const FolderLimits& limits, size_t files, size_t bytes);
// The files below the folder whose first kFormatProbeBytes `known` accepts, read whole; an
// archive among them is read as a folder of its own, and passed over with a warning when it
// cannot be. The folder may be an archive itself: then its members are the files.
FolderContents ReadCaptureFolder(const std::string& folder, bool (*known)(std::string_view start),
                                 const FolderLimits& limits);

}  // namespace macos::described
