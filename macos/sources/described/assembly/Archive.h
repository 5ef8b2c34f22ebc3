// Archives read as the folder they hold, since support bundles arrive zipped or tarred: a zip,
// tar, tar.gz (.tgz), tar.xz or a .gz of one file, told by its name's ending and checked by its
// first bytes, unpacked in memory (nothing is written to disk) within bounds that stop a bomb
// while it unpacks. Its members come out as a folder's files do (ReportFolder.h), each at the
// archive's path, "/", and its path inside. The reading itself needs libarchive: a build without
// it has ArchiveNone.cpp in place of Archive.cpp, and there every archive is one that cannot be
// read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "macos/sources/described/assembly/CaptureFiles.h"
#include "macos/sources/described/assembly/ReportFolder.h"

namespace macos::described {

enum class ArchiveKind { None, Zip, Tar, TarGzip, TarXz, Gzip };

// The packed archive is read whole into memory, so no more of it than this.
constexpr size_t kMostArchiveBytes = 64 * 1024 * 1024;
// A member is held to what a file in a folder is.
constexpr size_t kMostMemberBytes = kMostFileBytes;
// What one archive may unpack in all, archives inside it included, whether its members are kept
// or passed over: every byte unpacked is work done.
constexpr uint64_t kMostUnpackedBytes = 256 * 1024 * 1024;
// Members (folders, links and all) of one archive, archives inside it included.
constexpr size_t kMostArchiveMembers = 10000;
// Bytes unpacked for each byte of the archive read so far. Captures are text that packs five to
// twenty times; a run of zeros packs a thousand times, and a bomb is made of such runs. The
// first bytes are free of it: a small tar's headers and padding alone unpack a hundredfold.
constexpr uint64_t kMostUnpackRatio = 100;
constexpr uint64_t kUnpackRatioSlack = 64 * 1024;
// Levels of archives read inside an archive: a bundle holding the tarball of a report is read,
// an archive inside that is passed over.
constexpr int kArchivesWithin = 1;

// The kind of archive the name ends as (any case), None for any other name.
ArchiveKind ArchiveKindOf(std::string_view path);
// "zip", "tar", "tar.gz", "tar.xz" or "gz".
std::string_view ArchiveKindName(ArchiveKind kind);
// Whether the bytes begin as an archive of that kind does.
bool BeginsAs(ArchiveKind kind, std::string_view bytes);
// The member of a .gz: the file's own name without ".gz" ("data" when nothing is left).
std::string GzipMemberName(std::string_view path);
// A member's path as it is shown (without "./" or empty components, nor a final "/"), or absent
// when it leads out of the archive: absolute, or with ".." anywhere in it.
std::optional<std::string> MemberPath(std::string_view path);

// The kinds this build reads, "zip, tar, tar.gz, tar.xz, gz"; empty in a build without archives.
std::string_view ArchiveKindsRead();

struct ArchiveContents {
    // Its members of a known format (by path), the warnings for those passed over, and `error`
    // set where the members went past the load's limits (the folder's error, as a folder's own
    // files would).
    FolderContents held;
    // Why the archive is refused whole ("cannot be read: ...", "holds more than 10000 members",
    // ...); then nothing of it is held.
    std::optional<std::string> refused;
};

// The archive's bytes read as the folder it holds: `path` names it in every member's path and
// warning, and its name's ending gives its kind. Members that `known` accepts from their first
// kFormatProbeBytes are read whole; so are archives within (kArchivesWithin), whose members come
// out below their own path; every other member is passed over, links, devices and paths that
// lead out with a warning naming them.
// How much one archive may unpack in all; kMostUnpackedBytes unless the caller holds it lower
// (the tests reach the bound with a small archive this way, where 256 MiB would take minutes on
// a slow machine).
struct ArchiveBounds {
    uint64_t unpackedBytes = kMostUnpackedBytes;
};
ArchiveContents ReadArchive(const std::string& path, std::string_view bytes,
                            bool (*known)(std::string_view start), const FolderLimits& limits,
                            const ArchiveBounds& bounds = {});

}  // namespace macos::described
