// What tells an archive apart, in every build (with or without libarchive): its name's ending,
// its first bytes, and the paths of its members that stay inside it.
#include <algorithm>
#include <cctype>

#include "macos/sources/described/assembly/Archive.h"

namespace macos::described {
namespace {

struct ArchiveName {
    std::string_view ending;  // lower case; the longer of two that end alike stands first
    ArchiveKind kind;
};

constexpr ArchiveName kArchiveNames[] = {
    {".zip", ArchiveKind::Zip},
    {".tar", ArchiveKind::Tar},
    {".tar.gz", ArchiveKind::TarGzip},
    {".tgz", ArchiveKind::TarGzip},
    {".tar.xz", ArchiveKind::TarXz},
    {".gz", ArchiveKind::Gzip},
};

bool EndsWithAnyCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char lower, char c) {
        return lower == std::tolower(static_cast<unsigned char>(c));
    });
}

bool BeginsWith(std::string_view bytes, std::string_view start, size_t at = 0) {
    return bytes.size() >= at + start.size() && bytes.substr(at, start.size()) == start;
}

bool GzipMagic(std::string_view bytes) { return BeginsWith(bytes, "\x1f\x8b"); }

}  // namespace

ArchiveKind ArchiveKindOf(std::string_view path) {
    for (const auto& name : kArchiveNames)
        if (EndsWithAnyCase(path, name.ending)) return name.kind;
    return ArchiveKind::None;
}

std::string_view ArchiveKindName(ArchiveKind kind) {
    switch (kind) {
        case ArchiveKind::Zip: return "zip";
        case ArchiveKind::Tar: return "tar";
        case ArchiveKind::TarGzip: return "tar.gz";
        case ArchiveKind::TarXz: return "tar.xz";
        case ArchiveKind::Gzip: return "gz";
        case ArchiveKind::None: break;
    }
    return "";
}

bool BeginsAs(ArchiveKind kind, std::string_view bytes) {
    switch (kind) {
        // A local file header, or the end record alone of an empty zip.
        case ArchiveKind::Zip:
            return BeginsWith(bytes, std::string_view("PK\x03\x04", 4)) ||
                   BeginsWith(bytes, std::string_view("PK\x05\x06", 4));
        // POSIX and GNU headers both say "ustar" at 257; the first tar of 1979 said nothing, and
        // no Mac writes one.
        case ArchiveKind::Tar: return BeginsWith(bytes, "ustar", 257);
        case ArchiveKind::TarGzip:
        case ArchiveKind::Gzip: return GzipMagic(bytes);
        case ArchiveKind::TarXz: return BeginsWith(bytes, std::string_view("\xfd" "7zXZ\0", 6));
        case ArchiveKind::None: break;
    }
    return false;
}

std::string GzipMemberName(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (EndsWithAnyCase(name, ".gz")) name.remove_suffix(3);
    return name.empty() ? "data" : std::string(name);
}

std::optional<std::string> MemberPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::nullopt;
    std::string shown;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part == "..") return std::nullopt;
        if (part.empty() || part == ".") continue;
        if (!shown.empty()) shown += '/';
        shown += part;
    }
    return shown;
}

}  // namespace macos::described
