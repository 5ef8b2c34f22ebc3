// Archives in a build without libarchive (the PowerPC cross build has none): an archive is still
// told by its name, so it is refused in one line that says why, never read as the text it is not.
#include "macos/sources/described/assembly/Archive.h"

namespace macos::described {

std::string_view ArchiveKindsRead() { return ""; }

ArchiveContents ReadArchive(const std::string&, std::string_view, bool (*)(std::string_view),
                            const FolderLimits&, const ArchiveBounds&) {
    ArchiveContents out;
    out.refused = "cannot be read: this build reads no archives";
    return out;
}

}  // namespace macos::described
