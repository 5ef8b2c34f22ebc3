// Archives read as the folder they hold, over bytes made here with libarchive's writer: which
// members come out at which paths, what is passed over and said so, and the bounds that refuse an
// archive whole (a bomb among them) before it is unpacked whole. What tells an archive apart (its
// name, its first bytes, its members' paths) is tested on every build; the reading itself only
// where the build reads archives.
#include "macos/sources/described/assembly/Archive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Archives.h"
#include "tests/support/Rounds.h"
#include "tests/support/Like.h"

namespace {
using namespace macos::described;
using testing_support::ArchiveMember;
using testing_support::Like;
using testing_support::MakeArchive;
using testing_support::MemberType;

#define SKIP_WITHOUT_ARCHIVES()                       \
    if (!testing_support::CanMakeArchives())          \
    GTEST_SKIP() << "this build reads no archives (built without libarchive)"

// Captures stand in as lines that begin "hw.": what the detector below accepts, as a folder's
// reading is given the table of formats.
bool Known(std::string_view start) { return start.rfind("hw.", 0) == 0; }
const std::string kSysctl = "hw.ncpu: 2\n";
const std::string kMemory = "hw.memsize: 4294967296\n";
const std::string kNotes = "Dear support,\nthe licence stopped working.\n";

const FolderLimits kLoad{kMostFileBytes, 64, 64 * 1024 * 1024};

using Files = std::vector<std::pair<std::string, std::string>>;

Files FilesOf(const FolderContents& contents) {
    Files files;
    for (const auto& file : contents.files) files.emplace_back(file.path, file.text);
    return files;
}

bool AllLike(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
    if (lines.size() != patterns.size()) return false;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!Like(lines[i], patterns[i])) return false;
    return true;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

TEST(ArchiveTest, TheNameTellsTheKind) {
    const std::pair<const char*, ArchiveKind> cases[] = {
        {"bundle.zip", ArchiveKind::Zip},
        {"Bundle.ZIP", ArchiveKind::Zip},
        {"report.tar", ArchiveKind::Tar},
        {"report.tar.gz", ArchiveKind::TarGzip},
        {"report.tgz", ArchiveKind::TarGzip},
        {"report.tar.xz", ArchiveKind::TarXz},
        {"ioreg.txt.gz", ArchiveKind::Gzip},
        {"dir.zip/ioreg.txt", ArchiveKind::None},
        {"report.xz", ArchiveKind::None},
        {"zip", ArchiveKind::None},
        {".gz", ArchiveKind::Gzip},
        {"", ArchiveKind::None},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ArchiveKindOf(name), kind);
    }
}

TEST(ArchiveTest, TheFirstBytesCheckTheName) {
    std::string tar(512, '\0');
    tar.replace(257, 8, "ustar  \0", 8);
    struct Case {
        const char* name;
        ArchiveKind kind;
        std::string bytes;
        bool begins;
    };
    const Case cases[] = {
        {"a zip's first member", ArchiveKind::Zip, std::string("PK\x03\x04rest", 8), true},
        {"an empty zip", ArchiveKind::Zip, std::string("PK\x05\x06", 4), true},
        {"a zip cut inside its magic", ArchiveKind::Zip, "PK", false},
        {"a tar", ArchiveKind::Tar, tar, true},
        {"a tar cut before its magic", ArchiveKind::Tar, tar.substr(0, 260), false},
        {"a gzip stream is a tar.gz", ArchiveKind::TarGzip, "\x1f\x8b\x08", true},
        {"and a .gz", ArchiveKind::Gzip, "\x1f\x8b\x08", true},
        {"an xz stream", ArchiveKind::TarXz, std::string("\xfd" "7zXZ\0\0", 7), true},
        {"text named as a .gz", ArchiveKind::Gzip, "hw.ncpu: 2\n", false},
        {"a zip named as a tar", ArchiveKind::Tar, std::string("PK\x03\x04", 4), false},
        {"nothing", ArchiveKind::Zip, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BeginsAs(c.kind, c.bytes), c.begins);
    }
}

TEST(ArchiveTest, MemberPathsStayInside) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Report/ioreg.txt", "Report/ioreg.txt"},
        {"./Report//ioreg.txt", "Report/ioreg.txt"},
        {"Report/", "Report"},
        {"./", ""},
        {"..data/x", "..data/x"},
        {"../ioreg.txt", std::nullopt},
        {"Report/../ioreg.txt", std::nullopt},
        {"Report/..", std::nullopt},
        {"/etc/passwd", std::nullopt},
    };
    for (const auto& [path, shown] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(MemberPath(path), shown);
    }
}

TEST(ArchiveTest, AGzipHoldsTheFileOfItsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"sysctl.txt.gz", "sysctl.txt"},
        {"support/ioreg.TXT.GZ", "ioreg.TXT"},
        {"support/.gz", "data"},
    };
    for (const auto& [path, member] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(GzipMemberName(path), member);
    }
}

struct Case {
    std::string name;
    std::string path;   // the archive's, whose ending gives its kind
    std::string bytes;  // the archive
    Files files = {};
    std::vector<std::string> warnings = {};              // patterns, as `refused` is
    std::optional<std::string> refused = std::nullopt;  // a pattern: "…" for libarchive's words
    std::optional<std::string> error = std::nullopt;
    FolderLimits limits = kLoad;
    ArchiveBounds bounds = {};
};

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty()) << "the archive could not be made";
    ArchiveContents read = ReadArchive(c.path, c.bytes, Known, c.limits, c.bounds);
    EXPECT_EQ(FilesOf(read.held), c.files);
    EXPECT_TRUE(AllLike(read.held.warnings, c.warnings)) << Joined(read.held.warnings);
    EXPECT_EQ(read.held.error, c.error);
    ASSERT_EQ(read.refused.has_value(), c.refused.has_value()) << read.refused.value_or("");
    if (c.refused) {
        EXPECT_TRUE(Like(*read.refused, *c.refused)) << *read.refused;
    }
}

TEST(ArchiveTest, MembersAsAFolder) {
    SKIP_WITHOUT_ARCHIVES();
    const std::vector<ArchiveMember> report = {{"Report", "", MemberType::Folder},
                                               {"Report/sysctl.txt", kSysctl},
                                               {"Report/notes.txt", kNotes},
                                               {"Report/memory.txt", kMemory}};
    std::vector<Case> cases;
    for (const char* kind : {"zip", "tar", "tar.gz", "tar.xz"}) {
        const std::string path = std::string("support/bundle.") + kind;
        cases.push_back({std::string("a ") + kind + "'s captures below its path", path,
                         MakeArchive(kind, report),
                         {{path + "/Report/memory.txt", kMemory}, {path + "/Report/sysctl.txt", kSysctl}}});
    }
    const std::string tgz = MakeArchive("tar.gz", {{"Report/sysctl.txt", kSysctl}});
    cases.insert(cases.end(), {
        {"a .tgz is a tar.gz", "bundle.tgz", tgz, {{"bundle.tgz/Report/sysctl.txt", kSysctl}}},
        {"an ending in capitals", "BUNDLE.ZIP", MakeArchive("zip", {{"s.txt", kSysctl}}),
         {{"BUNDLE.ZIP/s.txt", kSysctl}}},
        {"a .gz holds the file of its name", "support/sysctl.txt.gz",
         MakeArchive("gz", {{"whatever", kSysctl}}), {{"support/sysctl.txt.gz/sysctl.txt", kSysctl}}},
        {"a .gz of no known format", "notes.txt.gz", MakeArchive("gz", {{"notes.txt", kNotes}}), {}},
        {"in the order of their paths", "b.tar", MakeArchive("tar", {{"b.txt", kMemory}, {"a.txt", kSysctl}}),
         {{"b.tar/a.txt", kSysctl}, {"b.tar/b.txt", kMemory}}},
        {"a path as it is shown", "b.tar", MakeArchive("tar", {{"./Report//sysctl.txt", kSysctl}}),
         {{"b.tar/Report/sysctl.txt", kSysctl}}},
        {"an empty zip", "empty.zip", MakeArchive("zip", {}), {}},
        {"paths that lead out", "b.tar",
         MakeArchive("tar", {{"../up.txt", kMemory}, {"Report/../../up.txt", kMemory},
                             {"/etc/abs.txt", kMemory}, {"Report/sysctl.txt", kSysctl}}),
         {{"b.tar/Report/sysctl.txt", kSysctl}},
         {"b.tar/../up.txt: skipped: its path leads out of the archive",
          "b.tar/Report/../../up.txt: skipped: its path leads out of the archive",
          "b.tar//etc/abs.txt: skipped: its path leads out of the archive"}},
        {"a zip's path that leads out", "b.zip", MakeArchive("zip", {{"../up.txt", kSysctl}}), {},
         {"b.zip/../up.txt: skipped: its path leads out of the archive"}},
        {"links and what is no file", "b.tar",
         MakeArchive("tar", {{"sysctl.txt", kSysctl},
                             {"link.txt", "sysctl.txt", MemberType::SymbolicLink},
                             {"hard.txt", "sysctl.txt", MemberType::HardLink},
                             {"pipe", "", MemberType::Fifo}}),
         {{"b.tar/sysctl.txt", kSysctl}},
         {"b.tar/link.txt: skipped: a symbolic link", "b.tar/hard.txt: skipped: a hard link",
          "b.tar/pipe: skipped: not a regular file"}},
        {"a zip's link", "b.zip", MakeArchive("zip", {{"passwd", "/etc/passwd", MemberType::SymbolicLink}}), {},
         {"b.zip/passwd: skipped: a symbolic link"}},
        {"an archive in an archive", "outer.zip",
         MakeArchive("zip", {{"notes.txt", kNotes}, {"inner.tar.gz", tgz}}),
         {{"outer.zip/inner.tar.gz/Report/sysctl.txt", kSysctl}}},
        {"one in an archive in an archive", "outer.zip",
         MakeArchive("zip", {{"mid.tar", MakeArchive("tar", {{"sysctl.txt", kSysctl},
                                                             {"deep.zip", MakeArchive("zip", {{"m.txt", kMemory}})}})}}),
         {{"outer.zip/mid.tar/sysctl.txt", kSysctl}},
         {"outer.zip/mid.tar/deep.zip: skipped: an archive in an archive in an archive is not read"}},
        {"a member named as an archive it is not", "outer.zip",
         MakeArchive("zip", {{"notes.zip", kNotes}, {"sysctl.txt", kSysctl}}), {{"outer.zip/sysctl.txt", kSysctl}},
         {"outer.zip/notes.zip: skipped: cannot be read: not a zip archive"}},
        {"a broken archive within", "outer.tar",
         MakeArchive("tar", {{"inner.tar.gz", tgz.substr(0, tgz.size() / 2)}, {"sysctl.txt", kSysctl}}),
         {{"outer.tar/sysctl.txt", kSysctl}},
         {"outer.tar/inner.tar.gz: skipped: cannot be read: …"}},
        {"a member larger than a file may be", "b.zip",
         MakeArchive("zip", {{"big.txt", kSysctl, MemberType::File, kMostMemberBytes, true}, {"s.txt", kSysctl}}),
         {{"b.zip/s.txt", kSysctl}}, {"b.zip/big.txt: skipped: larger than 16 MiB"}},
        {"not the archive its name says", "bundle.zip", tgz, {}, {}, "cannot be read: not a zip archive"},
        {"cut short", "bundle.tar.gz", tgz.substr(0, tgz.size() / 2), {}, {}, "cannot be read: …"},
        {"no archive at all", "bundle.tar", kSysctl, {}, {}, "cannot be read: not a tar archive"},
        {"more files than the load takes", "b.tar",
         MakeArchive("tar", {{"a.txt", kSysctl}, {"b.txt", kMemory}}), {}, {}, std::nullopt,
         "more than 1 machine files", {kMostFileBytes, 1, 1024}},
        {"more bytes than the load takes", "b.zip",
         MakeArchive("zip", {{"a.txt", kSysctl, MemberType::File, 600 * 1024, true},
                             {"b.txt", kMemory, MemberType::File, 600 * 1024, true}}),
         {}, {}, std::nullopt, "the files together are larger than 1 MiB", {kMostFileBytes, 64, 1024 * 1024}},
    });
    for (const auto& c : cases) Check(c);
}

// Each bound refuses the archive whole, with a line that says which.
TEST(ArchiveTest, BoundsRefuseTheArchive) {
    SKIP_WITHOUT_ARCHIVES();
    std::vector<ArchiveMember> most(kMostArchiveMembers), tooMany(kMostArchiveMembers + 1);
    for (size_t i = 0; i < tooMany.size(); ++i) tooMany[i] = {"m" + std::to_string(i), kNotes};
    std::copy(tooMany.begin(), tooMany.begin() + most.size(), most.begin());
    most[0].bytes = kSysctl;
    std::string huge(kMostArchiveBytes + 1, '\0');
    huge.replace(0, 4, "PK\x03\x04", 4);
    const Case cases[] = {
        {"as many members as an archive may hold", "many.tar", MakeArchive("tar", most), {{"many.tar/m0", kSysctl}}},
        {"one more", "many.tar", MakeArchive("tar", tooMany), {}, {}, "holds more than 10000 members"},
        // The bound held lower, so it is reached without unpacking 256 MiB on a slow leg.
        {"more unpacked than an archive may give", "logs.tar.gz",
         MakeArchive("tar.gz", {{"system.log", "", MemberType::File, (uint64_t(4) << 20) + 1, true}}), {}, {},
         "unpacks to more than 4 MiB", std::nullopt, kLoad, ArchiveBounds{uint64_t(4) << 20}},
        {"just within the bound, passed over whole", "logs.tar.gz",
         MakeArchive("tar.gz", {{"system.log", "", MemberType::File, (uint64_t(4) << 20) - 4096, true}}), {}, {},
         std::nullopt, std::nullopt, kLoad, ArchiveBounds{uint64_t(4) << 20}},
        {"larger than an archive may be", "huge.zip", huge, {}, {}, "larger than 64 MiB"},
    };
    for (const auto& c : cases) Check(c);
    // The bound itself, where unpacking it takes seconds rather than minutes.
    if (!testing_support::kSlowLeg)
        Check({"more unpacked than 256 MiB", "logs.tar.gz",
               MakeArchive("tar.gz", {{"system.log", "", MemberType::File, kMostUnpackedBytes + 1, true}}), {}, {},
               "unpacks to more than 256 MiB"});
}

// A bomb is refused while it unpacks, long before its gigabyte, and one inside an archive is
// passed over with the line that says why.
TEST(ArchiveTest, ABombIsRefusedAsItUnpacks) {
    SKIP_WITHOUT_ARCHIVES();
    const std::string zipBomb =
        MakeArchive("zip", {{"s.txt", kSysctl}, {"zeros", "", MemberType::File, uint64_t(1) << 30}});
    const std::string bomb = "unpacks to more than 100 times its size: refused as a bomb";
    const Case cases[] = {
        {"a zip bomb", "bomb.zip", zipBomb, {}, {}, bomb},
        {"a tar.gz bomb", "bomb.tar.gz",
         MakeArchive("tar.gz", {{"zeros", kSysctl, MemberType::File, uint64_t(64) << 20}}), {}, {}, bomb},
        {"a .gz bomb", "zeros.txt.gz", MakeArchive("gz", {{"zeros", kSysctl, MemberType::File, uint64_t(64) << 20}}),
         {}, {}, bomb},
        {"a bomb within", "outer.tar", MakeArchive("tar", {{"s.txt", kSysctl}, {"bomb.zip", zipBomb}}),
         {{"outer.tar/s.txt", kSysctl}}, {"outer.tar/bomb.zip: skipped: " + bomb}},
    };
    for (const auto& c : cases) Check(c);
}

}  // namespace
