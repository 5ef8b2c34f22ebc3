// Reading an archive with libarchive, from the bytes in memory: only the format and filter its
// name says are offered to libarchive, every member's data is read in pieces with the bounds of
// Archive.h checked after each (a member passed over is read through too, never skipped inside
// libarchive, where a compressed stream would be unpacked with no check), and an archive within
// is read from the member's bytes the same way.
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

#include "macos/sources/described/assembly/Archive.h"

namespace macos::described {
namespace {

// How much libarchive is handed at a time, so what it has read so far says how far it got.
constexpr size_t kArchiveReadPiece = 64 * 1024;

// What one archive and the archives within it spend together.
// What the archive and the archives within it spent together, and the bound of what they may.
struct Spent {
    size_t members = 0;
    uint64_t unpacked = 0;
    uint64_t mostUnpacked = kMostUnpackedBytes;
};

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

class Unpack {
  public:
    Unpack(const std::string& path, ArchiveKind kind, bool (*known)(std::string_view),
           const FolderLimits& limits, int depth, Spent& spent, ArchiveContents& out)
        : path_(path), kind_(kind), known_(known), limits_(limits), depth_(depth), spent_(spent),
          out_(out) {}

    void Read(std::string_view bytes) {
        if (!BeginsAs(kind_, bytes))
            return Refuse("cannot be read: not a " + std::string(ArchiveKindName(kind_)) + " archive");
        archive_.reset(archive_read_new());
        if (!archive_) return Refuse("cannot be read: too large to hold in memory");
        Offer();
        if (archive_read_open_memory2(archive_.get(), bytes.data(), bytes.size(), kArchiveReadPiece) !=
            ARCHIVE_OK)
            return Broken();
        while (!Done()) {
            archive_entry* entry = nullptr;
            int status = archive_read_next_header(archive_.get(), &entry);
            if (status == ARCHIVE_EOF) break;
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return Broken();
            if (++spent_.members > kMostArchiveMembers)
                return Refuse("holds more than " + std::to_string(kMostArchiveMembers) + " members");
            // Whatever is left of a member is read through here, not skipped by libarchive, where
            // a compressed stream would be unpacked unchecked; an encrypted member's data cannot
            // be read, and libarchive passes it over by its packed size.
            bool encrypted = archive_entry_is_encrypted(entry);
            Member(entry);
            if (!Done() && !encrypted) Drain();
            if (!Done()) CheckRatio();
        }
    }

  private:
    // Only what the name says: a zip is never read as a tar, nor a .gz as anything but one file.
    void Offer() {
        archive* a = archive_.get();
        switch (kind_) {
            case ArchiveKind::Zip: archive_read_support_format_zip(a); break;
            case ArchiveKind::Tar: archive_read_support_format_tar(a); break;
            case ArchiveKind::TarGzip:
                archive_read_support_format_tar(a);
                archive_read_support_filter_gzip(a);
                break;
            case ArchiveKind::TarXz:
                archive_read_support_format_tar(a);
                archive_read_support_filter_xz(a);
                break;
            case ArchiveKind::Gzip:
                archive_read_support_format_raw(a);
                archive_read_support_filter_gzip(a);
                break;
            case ArchiveKind::None: break;
        }
    }

    void Member(archive_entry* entry) {
        std::string name;
        if (kind_ == ArchiveKind::Gzip) {
            name = GzipMemberName(path_);
        } else {
            const char* raw = archive_entry_pathname(entry);
            if (!raw) raw = archive_entry_pathname_utf8(entry);
            if (!raw) return Warn(path_ + "/", "a member whose name cannot be read");
            auto inside = MemberPath(raw);
            if (!inside) return Warn(path_ + "/" + raw, "its path leads out of the archive");
            name = std::move(*inside);
        }
        std::string path = path_ + "/" + name;
        mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) return;
        if (archive_entry_hardlink(entry)) return Warn(path, "a hard link");
        if (type == AE_IFLNK || archive_entry_symlink(entry)) return Warn(path, "a symbolic link");
        if (type != AE_IFREG) return Warn(path, "not a regular file");
        if (name.empty()) return Warn(path, "a member without a name");
        if (archive_entry_is_encrypted(entry)) return Warn(path, "encrypted");

        ArchiveKind within = kind_ == ArchiveKind::Gzip ? ArchiveKind::None : ArchiveKindOf(name);
        if (within != ArchiveKind::None && depth_ >= kArchivesWithin) {
            return Warn(path, "an archive in an archive in an archive is not read");
        }
        std::string text;
        if (!ReadData(text, kFormatProbeBytes)) return;
        if (within == ArchiveKind::None && !known_(text)) {
            ++out_.held.passedOver;
            return;
        }
        size_t most = std::min(kMostMemberBytes, limits_.fileBytes);
        if (!ReadData(text, most + 1)) return;
        if (text.size() > most) return Warn(path, LargerThan(most));
        if (within != ArchiveKind::None) return Within(path, within, text);
        Hold(path, std::move(text));
    }

    void Within(const std::string& path, ArchiveKind kind, const std::string& bytes) {
        FolderLimits left = Left();
        ArchiveContents inner;
        Unpack(path, kind, known_, left, depth_ + 1, spent_, inner).Read(bytes);
        // What the two spend together is past a bound: the outer archive is refused with it.
        if (inner.refused && (spent_.members > kMostArchiveMembers || spent_.unpacked > spent_.mostUnpacked))
            return Refuse(*inner.refused);
        if (inner.refused) return Warn(path, *inner.refused);
        if (inner.held.error) {
            out_.held.error = std::move(inner.held.error);
            return;
        }
        for (auto& warning : inner.held.warnings) out_.held.warnings.push_back(std::move(warning));
        out_.held.passedOver += inner.held.passedOver;
        for (auto& file : inner.held.files) Hold(std::move(file.path), std::move(file.text));
    }

    void Hold(std::string path, std::string text) {
        held_ += text.size();
        if (auto past = PastLimits(limits_, out_.held.files.size() + 1, held_)) {
            out_.held.error = std::move(past);
            return;
        }
        out_.held.files.push_back({std::move(path), std::move(text)});
    }

    // Appends the member's data to text until it holds `upTo` bytes or the member ends; false
    // when the archive was refused on the way.
    bool ReadData(std::string& text, size_t upTo) {
        char piece[16 * 1024];
        while (text.size() < upTo) {
            size_t want = std::min(sizeof piece, upTo - text.size());
            la_ssize_t got = archive_read_data(archive_.get(), piece, want);
            if (got < 0) return Broken(), false;
            if (got == 0) break;
            text.append(piece, size_t(got));
            if (!Spend(size_t(got))) return false;
        }
        return true;
    }

    // Reads the rest of the member, and drops it.
    void Drain() {
        char piece[16 * 1024];
        for (;;) {
            la_ssize_t got = archive_read_data(archive_.get(), piece, sizeof piece);
            if (got < 0) return Broken();
            if (got == 0 || !Spend(size_t(got))) return;
        }
    }

    bool Spend(size_t got) {
        spent_.unpacked += got;
        unpacked_ += got;
        if (spent_.unpacked > spent_.mostUnpacked) {
            Refuse("unpacks to more than " + std::to_string(spent_.mostUnpacked / (1024 * 1024)) + " MiB");
            return false;
        }
        return CheckRatio();
    }

    // What came out against what went in: the data read, or the stream the filter unpacked
    // (headers and padding too), over what libarchive took of the archive's bytes.
    bool CheckRatio() {
        uint64_t in = uint64_t(std::max<la_int64_t>(archive_filter_bytes(archive_.get(), -1), 0));
        uint64_t out = std::max<uint64_t>(unpacked_, uint64_t(std::max<la_int64_t>(
                                                         archive_filter_bytes(archive_.get(), 0), 0)));
        if (out <= kUnpackRatioSlack || out <= kMostUnpackRatio * in) return true;
        Refuse("unpacks to more than " + std::to_string(kMostUnpackRatio) +
               " times its size: refused as a bomb");
        return false;
    }

    FolderLimits Left() const {
        FolderLimits left = limits_;
        left.files = limits_.files - std::min(limits_.files, out_.held.files.size());
        left.totalBytes = limits_.totalBytes - std::min(limits_.totalBytes, held_);
        return left;
    }

    void Warn(const std::string& path, const std::string& why) {
        out_.held.warnings.push_back(path + ": skipped: " + why);
    }
    void Broken() {
        const char* why = archive_error_string(archive_.get());
        Refuse(std::string("cannot be read: ") + (why ? why : "damaged"));
    }
    void Refuse(std::string why) {
        if (!out_.refused) out_.refused = std::move(why);
    }
    bool Done() const { return out_.refused || out_.held.error; }

    const std::string& path_;
    ArchiveKind kind_;
    bool (*known_)(std::string_view);
    const FolderLimits limits_;
    int depth_;
    Spent& spent_;
    ArchiveContents& out_;
    std::unique_ptr<archive, ArchiveFree> archive_;
    uint64_t unpacked_ = 0;
    size_t held_ = 0;
};

}  // namespace

std::string_view ArchiveKindsRead() { return "zip, tar, tar.gz, tar.xz, gz"; }

ArchiveContents ReadArchive(const std::string& path, std::string_view bytes,
                            bool (*known)(std::string_view), const FolderLimits& limits,
                            const ArchiveBounds& bounds) {
    ArchiveContents out;
    ArchiveKind kind = ArchiveKindOf(path);
    if (kind == ArchiveKind::None) {
        out.refused = "cannot be read: not named as an archive";
        return out;
    }
    if (bytes.size() > kMostArchiveBytes) {
        out.refused = LargerThan(kMostArchiveBytes);
        return out;
    }
    Spent spent;
    spent.mostUnpacked = bounds.unpackedBytes;
    Unpack(path, kind, known, limits, 0, spent, out).Read(bytes);
    if (out.refused || out.held.error) {
        out.held.files.clear();
        out.held.warnings.clear();
        return out;
    }
    std::stable_sort(out.held.files.begin(), out.held.files.end(),
                     [](const FolderFile& a, const FolderFile& b) { return a.path < b.path; });
    return out;
}

}  // namespace macos::described
