// Making the tests' archives with libarchive's writer, into a string.
#include "tests/support/Archives.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

namespace testing_support {
namespace {

// libarchive's write callback. The third argument given to archive_write_open2 arrives here as
// out, and returning the full size reports the whole block as taken.
la_ssize_t Append(archive*, void* out, const void* bytes, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return la_ssize_t(size);
}

// Sets the format first and then the compression filter on the new writer, which has to happen
// before the archive is opened. An unknown kind returns false, and MakeArchive then gives an empty
// string.
bool Choose(archive* a, const std::string& kind) {
    if (kind == "zip") return archive_write_set_format_zip(a) == ARCHIVE_OK;
    // The raw format writes contents without a name or header, so the gzip stream holds nothing
    // but the member's own bytes.
    if (kind == "gz")
        return archive_write_set_format_raw(a) == ARCHIVE_OK && archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    if (archive_write_set_format_pax_restricted(a) != ARCHIVE_OK) return false;
    if (kind == "tar") return true;
    if (kind == "tar.gz") return archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    if (kind == "tar.xz") return archive_write_add_filter_xz(a) == ARCHIVE_OK;
    return false;
}

// Writes one member: its header, then, for a file, its bytes followed by its zeros. Any result
// other than ARCHIVE_OK, warnings included, counts as failure.
bool Write(archive* a, const ArchiveMember& member) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.path.c_str());
    archive_entry_set_perm(entry, 0644);
    // A fixed time rather than the clock, so the member's header does not change from run to run.
    archive_entry_set_mtime(entry, 1300000000, 0);
    uint64_t size = 0;
    switch (member.type) {
        case MemberType::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            size = member.bytes.size() + member.zeros;
            break;
        case MemberType::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
        case MemberType::SymbolicLink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, member.bytes.c_str());
            break;
        case MemberType::HardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, member.bytes.c_str());
            break;
        case MemberType::Fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
    }
    // The header carries the size, so it must be known before any data is written. A file with 5
    // bytes and 10 zeros declares 15, and the writes below must add up to that; the other types
    // declare 0.
    archive_entry_set_size(entry, la_int64_t(size));
    bool written = archive_write_header(a, entry) == ARCHIVE_OK;
    archive_entry_free(entry);
    // Folders, links and fifos are complete with their header; a link's target has already gone
    // into it from bytes.
    if (!written || member.type != MemberType::File) return written;
    if (!member.bytes.empty() &&
        archive_write_data(a, member.bytes.data(), member.bytes.size()) != la_ssize_t(member.bytes.size()))
        return false;
    if (member.zeros == 0) return true;
    // A piece of at most a MiB, made only for a member that has zeros: ten thousand small members
    // would otherwise clear ten gigabytes.
    std::string zeros(size_t(std::min<uint64_t>(member.zeros, 1 << 20)), '\0');
    // The fixed seed gives the same pseudo-random bytes on every run.
    uint32_t state = 12345;
    // For 2.5 MiB of zeros the pieces are 1 MiB, 1 MiB and half a MiB, all written from the same
    // buffer.
    for (uint64_t left = member.zeros; left > 0;) {
        size_t piece = size_t(std::min<uint64_t>(left, zeros.size()));
        // The state carries on from piece to piece, so each piece gets new values at offsets 99,
        // 199 and so on, and a long run does not repeat one block.
        if (member.varied) {
            for (size_t i = 99; i < zeros.size(); i += 100) {
                state = state * 1103515245u + 12345u;
                zeros[i] = char(state >> 24);
            }
        }
        if (archive_write_data(a, zeros.data(), piece) != la_ssize_t(piece)) return false;
        left -= piece;
    }
    return true;
}

}  // namespace

bool CanMakeArchives() { return true; }

std::string MakeArchive(const std::string& kind, const std::vector<ArchiveMember>& members) {
    std::string out;
    archive* a = archive_write_new();
    // No padding to tar's 10 KiB records: the archive is as long as what it holds.
    bool made = a && Choose(a, kind) && archive_write_set_bytes_in_last_block(a, 1) == ARCHIVE_OK &&
                archive_write_open2(a, &out, nullptr, Append, nullptr, nullptr) == ARCHIVE_OK;
    for (const auto& member : members) {
        if (!made) break;
        made = Write(a, member);
        if (kind == "gz") break;
    }
    // Closing writes what is still buffered and the archive's ending through Append, so it must
    // come before out is returned. It stands ahead of made in the condition so that it also runs
    // after a member has failed.
    made = a && archive_write_close(a) == ARCHIVE_OK && made;
    archive_write_free(a);
    return made ? out : "";
}

}  // namespace testing_support
