// The one file reader of the Mac OS layer on a small tree made for each test: what it reads, what
// it refuses without blocking, and that no path or link leads out of a root.
#include "macos/files/FileAccess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <set>
#include <string>
#include <sys/sysmacros.h>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/Rounds.h"
#include "tests/support/TemporaryFolder.h"

namespace macos {
namespace {

using testing_support::WriteFile;

class FileAccessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = folder_.path();
        ASSERT_FALSE(dir_.empty());
        root_ = dir_ + "/root";
        Directory(root_);
        Directory(root_ + "/etc");
        Directory(root_ + "/sys");
        WriteFile(root_ + "/etc/hostname", "inside\n");
        WriteFile(dir_ + "/secret", "outside\n");
    }

    static void Directory(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }
    static void Link(const std::string& target, const std::string& path) {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }

    testing_support::TemporaryFolder folder_;
    std::string dir_, root_;
};

TEST_F(FileAccessTest, ReadsRegularFilesBelowTheRootAndRefusesTheRest) {
    ASSERT_EQ(mkfifo((root_ + "/etc/fifo").c_str(), 0644), 0);
    WriteFile(root_ + "/etc/big", std::string(100, 'x'));
    Link("/etc/hostname", root_ + "/etc/absolute-link");
    Link("../../../../secret", root_ + "/etc/climbing-link");
    Link(dir_ + "/secret", root_ + "/etc/outside-link");
    Link("/etc/fifo", root_ + "/etc/fifo-link");
    Link("loop-b", root_ + "/etc/loop-a");
    Link("loop-a", root_ + "/etc/loop-b");
    Link("../etc", root_ + "/sys/etc-link");
    struct Case {
        const char* name;
        std::string path;
        FileResult result;
        std::string bytes;
    };
    const Case cases[] = {
        {"a regular file", "/etc/hostname", FileResult::Read, "inside\n"},
        {"through a link to a directory", "/sys/etc-link/hostname", FileResult::Read, "inside\n"},
        {"an absolute link starts at the root", "/etc/absolute-link", FileResult::Read, "inside\n"},
        {"a missing file", "/etc/none", FileResult::NotFound, ""},
        {"below a missing folder", "/none/hostname", FileResult::NotFound, ""},
        {"a FIFO", "/etc/fifo", FileResult::Refused, ""},
        {"a link to a FIFO", "/etc/fifo-link", FileResult::Refused, ""},
        {"a directory", "/etc", FileResult::Refused, ""},
        {"larger than its limit", "/etc/big", FileResult::Refused, ""},
        {"a link that climbs stops at the root", "/etc/climbing-link", FileResult::NotFound, ""},
        {"a link out of the root is read inside it", "/etc/outside-link", FileResult::NotFound, ""},
        {"a path that climbs stops at the root", "/../../secret", FileResult::NotFound, ""},
        {"links in a loop", "/etc/loop-a", FileResult::Refused, ""},
        {"a relative path", "etc/hostname", FileResult::Refused, ""},
        {"a path with a NUL", std::string("/etc/hostname\0x", 15), FileResult::Refused, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "left over";
        EXPECT_EQ(ReadFileBelow(root_, c.path, 64, bytes), c.result);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST_F(FileAccessTest, ThisMachinesDevicesAndFifosAreRefusedAtOnce) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    Link("/dev/zero", dir_ + "/zero-link");
    // Never opened, so never waited on: a FIFO opened for reading would hold the test until its
    // time-out.
    testing_support::OpenWatch watch(dir_);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir_ + "/zero-link"}) {
        SCOPED_TRACE(path);
        std::string bytes;
        EXPECT_EQ(ReadFileBelow("/", path, 1 << 20, bytes), FileResult::Refused);
    }
    if (watch.Works()) {
        EXPECT_EQ(watch.Opened(), std::set<std::string>{});
    }
    EXPECT_EQ(ReadFileBelow("/", dir_ + "/secret", 64), std::optional<std::string>("outside\n"));
}

TEST_F(FileAccessTest, ReadsLinesKeepingTheirStartOnly) {
    WriteFile(root_ + "/etc/lines", "one\n" + std::string(40000, 'a') + "b\n\nlast");
    WriteFile(root_ + "/etc/big", std::string(100, '\n'));
    using Line = std::pair<std::string, bool>;
    struct Case {
        const char* name;
        std::string path;
        size_t limit;
        size_t stopAfter;
        FileResult result;
        std::vector<Line> lines;
    };
    const std::vector<Line> kAll = {{"one", true}, {std::string(8, 'a'), false}, {"", true}, {"last", true}};
    const Case cases[] = {
        {"every line, a long one cut", "/etc/lines", 1 << 20, 99, FileResult::Read, kAll},
        {"stopped after the second", "/etc/lines", 1 << 20, 2, FileResult::Read,
         {kAll[0], kAll[1]}},
        {"larger than the limit", "/etc/big", 50, 99, FileResult::Refused, {}},
        {"not there", "/etc/none", 1 << 20, 99, FileResult::NotFound, {}},
        {"a directory", "/etc", 1 << 20, 99, FileResult::Refused, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Line> seen;
        FileResult result = ReadLinesBelow(root_, c.path, 8, c.limit, [&](std::string_view line, bool whole) {
            seen.emplace_back(std::string(line), whole);
            return seen.size() < c.stopAfter;
        });
        EXPECT_EQ(result, c.result);
        if (c.result != FileResult::Refused) {
            EXPECT_EQ(seen, c.lines);
        }
    }
}

TEST_F(FileAccessTest, ListsAndFindsBelowTheRootOnly) {
    Link("/", root_ + "/sys/top");
    Link(dir_, root_ + "/sys/outside");
    EXPECT_EQ(ListDirectoryBelow(root_, "/etc"), (std::vector<std::string>{"hostname"}));
    EXPECT_EQ(ListDirectoryBelow(root_, "/sys/top"), (std::vector<std::string>{"etc", "sys"}));
    EXPECT_EQ(ListDirectoryBelow(root_, "/sys/outside"), std::vector<std::string>{});
    EXPECT_EQ(ListDirectoryBelow(root_, "/none"), std::vector<std::string>{});
    EXPECT_TRUE(ExistsBelow(root_, "/etc/hostname"));
    EXPECT_FALSE(ExistsBelow(root_, "/secret"));
    EXPECT_FALSE(ExistsBelow(root_, "/../secret"));
    EXPECT_EQ(ListDirectoryBelow(root_, "/etc", 0), std::vector<std::string>{});
    // Sorted, whatever order the directory keeps them in.
    std::vector<std::string> names = {"hostname"};
    for (int i = 140; i > 100; --i) {
        names.push_back("n" + std::to_string(i));
        WriteFile(root_ + "/etc/" + names.back(), "");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ListDirectoryBelow(root_, "/etc"), names);
    // Every name up to the limit; beyond it none, never the first few the folder gives.
    EXPECT_EQ(ListDirectoryBelow(root_, "/etc", names.size()), names);
    EXPECT_EQ(ListDirectoryBelow(root_, "/etc", names.size() - 1), std::vector<std::string>{});
}

// A caller that must count every name is told when it could not: a folder of more names than the
// limit, or none to read, is false; stopping early is not.
TEST_F(FileAccessTest, EachNameSaysWhetherItGaveEveryName) {
    WriteFile(root_ + "/etc/passwd", "");
    struct Case {
        const char* name;
        std::string path;
        size_t limit, stopAfter;
        bool whole;
        size_t seen;
    };
    const Case cases[] = {
        {"every name", "/etc", 2, 9, true, 2},
        {"stopped after the first", "/etc", 2, 1, true, 1},
        {"more names than the limit", "/etc", 1, 9, false, 1},
        {"not a folder", "/etc/passwd", 9, 9, false, 0},
        {"no folder", "/none", 9, 9, false, 0},
        {"a folder outside the root", "/../..", 9, 9, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> seen;
        EXPECT_EQ(EachNameBelow(root_, c.path, c.limit, [&](std::string_view name) {
                      seen.emplace(name);
                      return seen.size() < c.stopAfter;
                  }),
                  c.whole);
        EXPECT_EQ(seen.size(), c.seen);
    }
}

// Opening a device can have effects (a tape rewinds, a modem hangs up), and opening a FIFO wakes a
// writer waiting on it: nothing but a regular file or a folder is ever opened, below a root or on
// this machine, links to them included. A device node is made where the test may make one.
TEST_F(FileAccessTest, NothingButRegularFilesIsOpenedAtAll) {
    testing_support::OpenWatch dump(root_ + "/etc"), machine(dir_);
    if (!dump.Works() || !machine.Works()) GTEST_SKIP() << "no inotify here";
    ASSERT_EQ(mkfifo((root_ + "/etc/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0644), 0);
    Link("fifo", root_ + "/etc/fifo-link");
    bool device = mknod((root_ + "/etc/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    for (std::string path : {"/etc/fifo", "/etc/fifo-link", "/etc/null"}) {
        SCOPED_TRACE(path);
        std::string bytes;
        EXPECT_EQ(ReadFileBelow(root_, path, 64, bytes), device || path != "/etc/null"
                                                              ? FileResult::Refused
                                                              : FileResult::NotFound);
        EXPECT_EQ(ReadLinesBelow(root_, path, 64, 64, [](std::string_view, bool) { return true; }),
                  ReadFileBelow(root_, path, 64, bytes));
        EXPECT_EQ(ListDirectoryBelow(root_, path), std::vector<std::string>{});
    }
    EXPECT_EQ(ReadFileBelow("/", dir_ + "/fifo", 64), std::nullopt);
    EXPECT_EQ(dump.Opened(), std::set<std::string>{});
    EXPECT_EQ(machine.Opened(), std::set<std::string>{});
    // The watch sees what is opened.
    EXPECT_EQ(ReadFileBelow(root_, "/etc/hostname", 64), std::optional<std::string>("inside\n"));
    EXPECT_EQ(ReadFileBelow("/", dir_ + "/secret", 64), std::optional<std::string>("outside\n"));
    EXPECT_EQ(dump.Opened(), std::set<std::string>{"hostname"});
    EXPECT_EQ(machine.Opened(), std::set<std::string>{"secret"});
}

// Where the kernel has no openat2 (before Linux 5.6, or behind a filter that refuses system
// calls it does not know), the walk reads below the root the same. A child of the test is given
// such a kernel by a seccomp filter that answers openat2 with ENOSYS.
TEST_F(FileAccessTest, AKernelWithoutOpenat2ReadsBelowTheRootTheSame) {
    Link("/etc/hostname", root_ + "/etc/absolute-link");
    Link(dir_ + "/secret", root_ + "/etc/outside-link");
    Link("../etc", root_ + "/sys/etc-link");
    ASSERT_EQ(mkfifo((root_ + "/etc/fifo").c_str(), 0644), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program = {sizeof filter / sizeof filter[0], filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(77);
        int fd = open(root_.c_str(), O_PATH | O_DIRECTORY);
        open_how how = {};
        how.flags = O_PATH;
        bool noOpenat2 = syscall(SYS_openat2, fd, "/etc", &how, sizeof how) < 0 && errno == ENOSYS;
        std::string bytes;
        bool same = noOpenat2 &&
                    ReadFileBelow(root_, "/etc/hostname", 64, bytes) == FileResult::Read && bytes == "inside\n" &&
                    ReadFileBelow(root_, "/sys/etc-link/hostname", 64, bytes) == FileResult::Read &&
                    ReadFileBelow(root_, "/etc/absolute-link", 64, bytes) == FileResult::Read &&
                    ReadFileBelow(root_, "/etc/outside-link", 64, bytes) == FileResult::NotFound &&
                    ReadFileBelow(root_, "/../secret", 64, bytes) == FileResult::NotFound &&
                    ReadFileBelow(root_, "/etc/fifo", 64, bytes) == FileResult::Refused &&
                    ListDirectoryBelow(root_, "/sys") == std::vector<std::string>{"etc-link"};
        _exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the walk read below the root as the kernel does";
}

// A dump that changes while it is read: a folder of the path and a link out of the root trade
// places as fast as another thread can swap them, and no read ever opens the file outside.
TEST_F(FileAccessTest, ADumpChangingWhileItIsReadCannotLeadOutOfIt) {
    Directory(root_ + "/a");
    WriteFile(root_ + "/a/hostname", "inside\n");
    Directory(dir_ + "/outside");
    WriteFile(dir_ + "/outside/hostname", "outside\n");
    Link(dir_ + "/outside", root_ + "/b");
    testing_support::OpenWatch outside(dir_ + "/outside");
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!stop)
            if (renameat2(AT_FDCWD, (root_ + "/a").c_str(), AT_FDCWD, (root_ + "/b").c_str(),
                          RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    int inside = 0, escaped = 0;
    for (int round = 0; round < testing_support::Rounds(20000) || swaps < 100; ++round) {
        auto bytes = ReadFileBelow(root_, "/a/hostname", 64);
        inside += bytes == std::optional<std::string>("inside\n");
        escaped += bytes == std::optional<std::string>("outside\n");
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(escaped, 0);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside.Opened(), std::set<std::string>{});
}

}  // namespace
}  // namespace macos
