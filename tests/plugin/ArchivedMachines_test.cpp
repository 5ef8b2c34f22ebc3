// plugin-host on a Mac's captures as support gets them: zipped, tarred, gzipped, in a folder
// beside other attachments, an archive inside another. Each answers as the unpacked files do;
// what is passed over says so in a warning naming it, and an archive that cannot be read, or
// holds too much, is one line (exit status 2 when it was named itself). Archives are made here
// with libarchive's writer, so a build without it (which reads none) skips these but the last.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Archives.h"
#include "tests/support/Like.h"
#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using testing_support::ArchiveMember;
using testing_support::Like;
using testing_support::MakeArchive;
using testing_support::MemberType;
using testing_support::TemporaryFolder;

const char* const kCalls = " MacModel MacSerialNumber HardDiscSerial MachineID";

testing_support::ProgramRun Ask(const std::string& machines) {
    return testing_support::RunProgram(testing_support::PluginHostCommand(machines + kCalls));
}

// The Mac mini's ioreg and sysctl captures, as a report folder holds them.
std::vector<ArchiveMember> Report() {
    return {{"Report", "", MemberType::Folder},
            {"Report/ioreg-lw0.txt", testing_support::CaptureText("macmini3-1_10.7_ioreg-lw0.txt")},
            {"Report/sysctl.txt", testing_support::CaptureText("macmini3-1_10.7_sysctl.txt")}};
}

std::vector<ArchiveMember> With(std::vector<ArchiveMember> members, const std::vector<ArchiveMember>& more) {
    members.insert(members.end(), more.begin(), more.end());
    return members;
}

// The Mac mini's captures as a folder holds them, unpacked, and what plugin-host answers there:
// what every archive of them must answer too.
struct Unpacked {
    TemporaryFolder scratch;
    std::string at = scratch.path() + "/";
    testing_support::ProgramRun answers;
    Unpacked() {
        for (const auto& member : Report())
            if (member.type == MemberType::File) scratch.Write("unpacked/" + member.path, member.bytes);
        answers = Ask("--machine " + at + "unpacked");
    }
};

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written below the folder
    std::string machines;                                     // --machine arguments, below it
    int status;
    std::string errors;  // standard error, "…" for libarchive's words
};

// Each case's files written below the folder, and plugin-host on them: the unpacked files'
// answers (or nothing, for a refusal) and the standard error the case says.
void Check(const Unpacked& unpacked, const std::vector<Case>& cases) {
    ASSERT_EQ(unpacked.answers.status, 0);
    ASSERT_EQ(unpacked.answers.errors, "");
    ASSERT_NE(unpacked.answers.output.find("MacModel = \"Macmini3,1\""), std::string::npos) << unpacked.answers.output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, bytes] : c.files) {
            ASSERT_FALSE(bytes.empty()) << name << " could not be made";
            unpacked.scratch.Write(name, bytes);
        }
        testing_support::ProgramRun run = Ask("--machine " + unpacked.at + c.machines);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(Like(run.errors, c.errors)) << run.errors;
        EXPECT_EQ(run.output, c.status == 0 ? unpacked.answers.output : "");
    }
}

// Each kind of archive answers as the unpacked files do.
TEST(ArchivedMachinesTest, EachKindAnswersAsTheUnpackedFiles) {
    if (!testing_support::CanMakeArchives()) GTEST_SKIP() << "this build reads no archives (built without libarchive)";
    Unpacked unpacked;
    const std::string inner = MakeArchive("tar.gz", Report());
    Check(unpacked, {
        {"a zip", {{"mac.zip", MakeArchive("zip", Report())}}, "mac.zip", 0, ""},
        {"a tar", {{"mac.tar", MakeArchive("tar", Report())}}, "mac.tar", 0, ""},
        {"a tar.gz", {{"mac.tar.gz", inner}}, "mac.tar.gz", 0, ""},
        {"a .tgz", {{"mac.tgz", inner}}, "mac.tgz", 0, ""},
        {"a tar.xz", {{"mac.tar.xz", MakeArchive("tar.xz", Report())}}, "mac.tar.xz", 0, ""},
    });
}

// Archives in folders, beside captures, named beside them, and within archives.
TEST(ArchivedMachinesTest, ArchivesInFoldersAndInArchives) {
    if (!testing_support::CanMakeArchives()) GTEST_SKIP() << "this build reads no archives (built without libarchive)";
    Unpacked unpacked;
    const std::string& at = unpacked.at;
    const std::string ioreg = Report()[1].bytes, sysctl = Report()[2].bytes;
    const std::string inner = MakeArchive("tar.gz", Report());
    Check(unpacked, {
        {"a zip in a folder beside other files",
         {{"ticket/mac.zip", MakeArchive("zip", Report())}, {"ticket/notes.txt", "Dear support,\n"},
          {"ticket/index.html", "<html></html>\n"}},
         "ticket", 0, ""},
        {"a .gz of each capture in a folder",
         {{"gz/ioreg-lw0.txt.gz", MakeArchive("gz", {{"ioreg", ioreg}})},
          {"gz/sysctl.txt.gz", MakeArchive("gz", {{"sysctl", sysctl}})}},
         "gz", 0, ""},
        {"a .gz named beside a capture",
         {{"named/ioreg-lw0.txt.gz", MakeArchive("gz", {{"ioreg", ioreg}})}, {"named/sysctl.txt", sysctl}},
         "named/ioreg-lw0.txt.gz --machine " + at + "named/sysctl.txt", 0, ""},
        {"an archive in an archive", {{"nested.zip", MakeArchive("zip", {{"report.tar.gz", inner}})}},
         "nested.zip", 0, ""},
        {"one in an archive in an archive",
         {{"deep.zip", MakeArchive("zip", {{"ioreg-lw0.txt", ioreg},
                                           {"mid.tar", MakeArchive("tar", {{"sysctl.txt", sysctl},
                                                                           {"deepest.zip", MakeArchive("zip", Report())}})}})}},
         "deep.zip", 0,
         "plugin-host: warning: " + at + "deep.zip/mid.tar/deepest.zip: skipped: an archive in an archive in an "
         "archive is not read\n"},
    });
}

// What is passed over says so, and what holds too much or cannot be read is one line.
TEST(ArchivedMachinesTest, WhatIsPassedOverOrRefused) {
    if (!testing_support::CanMakeArchives()) GTEST_SKIP() << "this build reads no archives (built without libarchive)";
    Unpacked unpacked;
    const std::string& at = unpacked.at;
    const std::string ioreg = Report()[1].bytes, sysctl = Report()[2].bytes;
    const std::string inner = MakeArchive("tar.gz", Report());
    const std::string bomb = MakeArchive("zip", {{"zeros", "", MemberType::File, uint64_t(1) << 30}});
    const std::string cut = inner.substr(0, inner.size() / 2);
    std::vector<ArchiveMember> many(10001, {"notes.txt", "Dear support,\n"});
    for (size_t i = 0; i < many.size(); ++i) many[i].path = "notes/" + std::to_string(i) + ".txt";
    const std::string bombed = "plugin-host: warning: " + at + "beside/bomb.zip: skipped: unpacks to more than 100 "
                               "times its size: refused as a bomb\n";
    Check(unpacked, {
        {"paths that lead out",
         {{"out.tar", MakeArchive("tar", With(Report(), {{"../sysctl.txt", "hw.model: Evil1,1\n"},
                                                          {"/etc/sysctl.txt", "hw.model: Evil2,1\n"}}))}},
         "out.tar", 0,
         "plugin-host: warning: " + at + "out.tar/../sysctl.txt: skipped: its path leads out of the archive\n"
         "plugin-host: warning: " + at + "out.tar//etc/sysctl.txt: skipped: its path leads out of the archive\n"},
        {"links",
         {{"links.tar", MakeArchive("tar", With(Report(), {{"Report/passwd", "/etc/passwd", MemberType::SymbolicLink},
                                                            {"Report/again.txt", "Report/sysctl.txt", MemberType::HardLink}}))}},
         "links.tar", 0,
         "plugin-host: warning: " + at + "links.tar/Report/passwd: skipped: a symbolic link\n"
         "plugin-host: warning: " + at + "links.tar/Report/again.txt: skipped: a hard link\n"},
        {"a bomb named", {{"bomb.zip", bomb}}, "bomb.zip", 2,
         "plugin-host: " + at + "bomb.zip: unpacks to more than 100 times its size: refused as a bomb\n"},
        {"a bomb beside the captures",
         {{"beside/bomb.zip", bomb}, {"beside/Report/ioreg-lw0.txt", ioreg}, {"beside/Report/sysctl.txt", sysctl}},
         "beside", 0, bombed},
        {"10,001 members", {{"many.tar", MakeArchive("tar", With(Report(), many))}}, "many.tar", 2,
         "plugin-host: " + at + "many.tar: holds more than 10000 members\n"},
        {"an archive cut short named", {{"cut.tar.gz", cut}}, "cut.tar.gz", 2,
         "plugin-host: " + at + "cut.tar.gz: cannot be read: …\n"},
        {"an archive cut short beside the captures",
         {{"cut/cut.tar.gz", cut}, {"cut/ioreg-lw0.txt", ioreg}, {"cut/sysctl.txt", sysctl}}, "cut", 0,
         "plugin-host: warning: " + at + "cut/cut.tar.gz: skipped: cannot be read: …\n"},
        {"an archive of no capture", {{"notes.zip", MakeArchive("zip", {{"notes.txt", "Dear support,\n"}})}},
         "notes.zip", 2, "plugin-host: " + at + "notes.zip: holds no machine file nor any capture of a known format\n"},
    });
}

// A gigabyte of zeros packed into a megabyte is refused while it unpacks: the program never holds
// more than a few times the bounds of one member.
TEST(ArchivedMachinesTest, ABombIsRefusedBeforeItUnpacks) {
    if (!testing_support::CanMakeArchives()) GTEST_SKIP() << "this build reads no archives (built without libarchive)";
    TemporaryFolder scratch;
    const std::string bomb = scratch.Write(
        "bomb.zip", MakeArchive("zip", {{"zeros", "hw.ncpu: 2\n", MemberType::File, uint64_t(1) << 30}}));
    testing_support::ProgramRun run = Ask("--machine " + bomb);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "plugin-host: " + bomb + ": unpacks to more than 100 times its size: refused as a bomb\n");
    // The largest of the programs this test ran (in kilobytes): the bomb unpacked whole would be
    // a gigabyte.
    struct rusage children {};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 512 * 1024);
}

// A zip that cannot be read is one line on every build: libarchive's reason where the build reads
// archives, and that it reads none where it does not.
TEST(ArchivedMachinesTest, AnArchiveThatCannotBeRead) {
    TemporaryFolder scratch;
    const std::string broken = scratch.Write("broken.zip", std::string("PK\x03\x04", 4) + std::string(60, '\x7f'));
    testing_support::ProgramRun run = Ask("--machine " + broken);
    EXPECT_EQ(run.status, 2);
    const std::string why = testing_support::CanMakeArchives() ? "…" : "this build reads no archives";
    EXPECT_TRUE(Like(run.errors, "plugin-host: " + broken + ": cannot be read: " + why + "\n")) << run.errors;
    EXPECT_EQ(run.output, "");
}

}  // namespace
