// The resolution of a path below a root, by the kernel and by the walk alike, on a small tree made
// for each test: what each finds, and that neither leads out of the root while another thread
// swaps a directory of the path for a link out of it.
#include "macos/files/PathBelow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/Files.h"
#include "tests/support/Rounds.h"
#include "tests/support/TemporaryFolder.h"

namespace macos {
namespace {

using testing_support::WriteFile;

struct Resolver {
    const char* name;
    int (*open)(int rootFd, const std::string& path, bool& notFound);
};
const Resolver kResolvers[] = {{"the kernel", OpenPathBelow}, {"the walk", WalkPathBelow}};

class PathBelowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = folder_.path();
        ASSERT_FALSE(dir_.empty());
        root_ = dir_ + "/root";
        for (const std::string& folder : {root_, root_ + "/etc", root_ + "/sys", dir_ + "/outside"})
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        WriteFile(root_ + "/etc/hostname", "inside\n");
        WriteFile(dir_ + "/outside/hostname", "outside\n");
        rootFd_ = open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(rootFd_, 0);
    }
    void TearDown() override { close(rootFd_); }
    static void Link(const std::string& target, const std::string& path) {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    // The inode the descriptor holds, 0 for none.
    static ino_t Inode(int fd) {
        struct stat facts;
        return fd >= 0 && fstat(fd, &facts) == 0 ? facts.st_ino : 0;
    }
    static ino_t InodeOf(const std::string& path) {
        struct stat facts;
        return lstat(path.c_str(), &facts) == 0 ? facts.st_ino : 0;
    }

    testing_support::TemporaryFolder folder_;
    std::string dir_, root_;
    int rootFd_ = -1;
};

TEST_F(PathBelowTest, BothResolveLinksInsideTheRootOnly) {
    Link("/etc/hostname", root_ + "/etc/absolute-link");
    Link("../../../../outside/hostname", root_ + "/etc/climbing-link");
    Link(dir_ + "/outside", root_ + "/etc/outside-link");
    Link("loop-b", root_ + "/etc/loop-a");
    Link("loop-a", root_ + "/etc/loop-b");
    Link("../etc", root_ + "/sys/etc-link");
    Link("/proc/self/root", root_ + "/sys/this-machine");
    // Chains of links as long as the kernel follows (40), and one longer.
    for (int n = 1; n <= 41; ++n)
        Link(n == 41 ? "/etc/hostname" : "chain" + std::to_string(n + 1), root_ + "/sys/chain" + std::to_string(n));
    struct Case {
        const char* name;
        std::string path;
        std::string expected;  // the file below the root it names; "" when none
        bool notFound;
    };
    const Case cases[] = {
        {"a regular file", "/etc/hostname", "/etc/hostname", false},
        {"the root itself", "/", "/", false},
        {"a folder, through a link to it", "/sys/etc-link", "/etc", false},
        {"through a link to a folder", "/sys/etc-link/hostname", "/etc/hostname", false},
        {"an absolute link starts at the root", "/etc/absolute-link", "/etc/hostname", false},
        {"dots and doubled slashes", "//etc/./../etc//hostname", "/etc/hostname", false},
        {"a path that climbs stops at the root", "/../../etc/hostname", "/etc/hostname", false},
        {"a link that climbs stops at the root", "/etc/climbing-link", "", true},
        {"a link out of the root is read inside it", "/etc/outside-link/hostname", "", true},
        {"this machine's root is read inside it", "/sys/this-machine/etc/hostname", "", true},
        {"a missing file", "/etc/none", "", true},
        {"below a missing folder", "/none/hostname", "", true},
        {"below a file", "/etc/hostname/x", "", true},
        {"links in a loop", "/etc/loop-a", "", false},
        {"a chain of 40 links", "/sys/chain2", "/etc/hostname", false},
        {"a chain of 41 links is refused", "/sys/chain1", "", false},
    };
    for (const auto& resolver : kResolvers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(resolver.name) + ": " + c.name);
            bool notFound = !c.notFound;
            int fd = resolver.open(rootFd_, c.path, notFound);
            EXPECT_EQ(Inode(fd), c.expected.empty() ? 0 : InodeOf(root_ + c.expected));
            EXPECT_EQ(notFound, c.notFound);
            if (fd >= 0) close(fd);
        }
    }
}

// A directory of the path and a link out of the root trade places as fast as another thread can
// swap them: every resolution finds the file inside the root or nothing, never the one outside.
TEST_F(PathBelowTest, NoSwapOfAComponentLeadsOutOfTheRoot) {
    ASSERT_EQ(mkdir((root_ + "/a").c_str(), 0755), 0);
    WriteFile(root_ + "/a/hostname", "inside\n");
    Link(dir_ + "/outside", root_ + "/b");
    const ino_t inside = InodeOf(root_ + "/a/hostname"), outside = InodeOf(dir_ + "/outside/hostname");
    for (const auto& resolver : kResolvers) {
        SCOPED_TRACE(resolver.name);
        std::atomic<bool> stop{false};
        std::atomic<long> swaps{0};
        std::thread swapper([&] {
            while (!stop) {
                if (renameat2(AT_FDCWD, (root_ + "/a").c_str(), AT_FDCWD, (root_ + "/b").c_str(),
                              RENAME_EXCHANGE) == 0)
                    ++swaps;
            }
        });
        int escaped = 0;
        for (int round = 0; round < testing_support::Rounds(20000) || swaps < 100; ++round) {
            bool notFound = false;
            int fd = resolver.open(rootFd_, "/a/hostname", notFound);
            escaped += Inode(fd) == outside;
            if (fd >= 0) close(fd);
        }
        stop = true;
        swapper.join();
        EXPECT_EQ(escaped, 0);
        // Held still, with the directory back at its name, the same resolution finds the file: the
        // resolver refuses only what leads out, whether or not it won any race above (on a busy
        // machine the swapper may have won every one).
        struct stat status {};
        ASSERT_EQ(lstat((root_ + "/a").c_str(), &status), 0);
        if (S_ISLNK(status.st_mode)) {
            ASSERT_EQ(renameat2(AT_FDCWD, (root_ + "/a").c_str(), AT_FDCWD, (root_ + "/b").c_str(),
                                RENAME_EXCHANGE),
                      0);
        }
        bool notFound = false;
        int fd = resolver.open(rootFd_, "/a/hostname", notFound);
        EXPECT_EQ(Inode(fd), inside);
        if (fd >= 0) close(fd);
    }
}

}  // namespace
}  // namespace macos
