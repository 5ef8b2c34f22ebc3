// Archives made in memory for the tests of reading them, with libarchive's writer: zip, tar,
// tar.gz, tar.xz, and a .gz of one file. A build without libarchive reads no archives, and its
// archive tests skip before making any (ArchivesNone.cpp stands in for Archives.cpp there).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

enum class MemberType { File, Folder, SymbolicLink, HardLink, Fifo };

struct ArchiveMember {
    std::string path;
    std::string bytes;  // a file's contents; a link's target
    MemberType type = MemberType::File;
    uint64_t zeros = 0;  // zero bytes after `bytes`, written in pieces (a bomb's gigabyte)
    // Every hundredth of the zeros made a pseudo-random byte: a run that packs some thirty times
    // rather than a thousand, so it passes for text where a bomb would not.
    bool varied = false;
};

// Whether this build can make archives (and so whether it reads them).
bool CanMakeArchives();
// The archive's bytes: "zip", "tar", "tar.gz", "tar.xz" or "gz" (which holds the first member's
// contents alone); empty when it cannot be made.
std::string MakeArchive(const std::string& kind, const std::vector<ArchiveMember>& members);

}  // namespace testing_support
