// Any bytes as an archive of each kind a name can say (zip, tar, tar.gz, tar.xz, .gz): never a
// crash, a hang or a read past the bounds; what comes out is either one reason the archive is
// refused and nothing else, or its members of a known format, by path, each below the archive's
// own path with no way out of it, within the limits the load gave.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "macos/sources/described/assembly/Archive.h"
#include "macos/sources/described/formats/Formats.h"

namespace {
using namespace macos::described;

bool Known(std::string_view start) { return FormatOf(start) != Format::Unknown; }

void Check(const std::string& path, std::string_view bytes) {
    const FolderLimits limits{kMostFileBytes, 8, 1024 * 1024};
    ArchiveContents read = ReadArchive(path, bytes, Known, limits);
    if (read.refused) {
        fuzz::Require(read.held.files.empty() && read.held.warnings.empty() && !read.held.error,
                      "a refused archive holds nothing");
        return;
    }
    fuzz::Require(BeginsAs(ArchiveKindOf(path), bytes), "an archive read begins as its kind does");
    if (read.held.error) return;
    fuzz::Require(read.held.files.size() <= limits.files, "no more files than the load takes");
    size_t total = 0;
    for (size_t i = 0; i < read.held.files.size(); ++i) {
        const FolderFile& file = read.held.files[i];
        total += file.text.size();
        fuzz::Require(i == 0 || read.held.files[i - 1].path <= file.path, "members come by path");
        fuzz::Require(file.path.compare(0, path.size() + 1, path + "/") == 0, "members stand below the archive");
        std::string_view inside = std::string_view(file.path).substr(path.size());
        fuzz::Require(inside.find("/../") == std::string_view::npos &&
                          (inside.size() < 3 || inside.substr(inside.size() - 3) != "/.."),
                      "no member's path leads out");
        fuzz::Require(file.text.size() <= kMostMemberBytes, "a member is no larger than a file may be");
        fuzz::Require(Known(file.text), "only members of a known format are held");
    }
    fuzz::Require(total <= limits.totalBytes, "no more bytes than the load takes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::Text(data, size);
    for (const char* path : {"in.zip", "in.tar", "in.tar.gz", "in.tar.xz", "in.txt.gz"}) Check(path, bytes);
    return 0;
}
