// Free memory is read when it is asked for: touching memory between two calls shows on the
// second, in the plugin and in plugin-host's watch. These tests run alone (no other test touches
// memory meanwhile), and skip where the machine keeps too little free memory to tell.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/PluginFixture.h"

namespace {

// Memory of this process, every page written so the kernel takes it from the free pages.
class TouchedMemory {
  public:
    explicit TouchedMemory(size_t bytes) : bytes_(bytes) {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return;
        block_ = static_cast<char*>(block);
        long page = sysconf(_SC_PAGESIZE);
        for (size_t at = 0; at < bytes; at += size_t(page)) block_[at] = 1;
    }
    ~TouchedMemory() {
        if (block_) munmap(block_, bytes_);
    }
    bool ok() const { return block_ != nullptr; }

  private:
    size_t bytes_;
    char* block_ = nullptr;
};

constexpr double kMebibyte = 1024.0 * 1024.0;

class LiveMemoryTest : public testing_support::PluginTest {};

TEST_F(LiveMemoryTest, AvailableRAMFollowsTheFreePages) {
    LoadLive();
    const double before = std::get<double>(Eval("AvailableRAM"));
    ASSERT_GT(before, 0.0);
    if (before < 2048 * kMebibyte) GTEST_SKIP() << "too little free memory to tell";
    TouchedMemory touched(512 << 20);
    ASSERT_TRUE(touched.ok());
    const double after = std::get<double>(Eval("AvailableRAM"));
    EXPECT_GE(before - after, 256 * kMebibyte) << "before " << before << ", after " << after;
}

// A child that touches 2 GiB once told to, and holds it until told to let go.
pid_t ToucherChild(int start, int stop) {
    pid_t child = fork();
    if (child != 0) return child;
    char byte;
    if (read(start, &byte, 1) != 1) _exit(1);
    TouchedMemory touched(size_t(2048) << 20);
    if (read(stop, &byte, 1) < 0) _exit(1);
    _exit(touched.ok() ? 0 : 1);
}

TEST(PluginHostWatchTest, EveryRoundReadsTheFreeMemoryAgain) {
    int start[2], stop[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(stop), 0);
    pid_t child = ToucherChild(start[0], stop[0]);
    ASSERT_GE(child, 0);
    std::string command = std::string(SITQX_EMULATOR) + " " + SITQX_PLUGIN_HOST +
                          " --json --every 0.5 --count 4 AvailableRAM 2>/dev/null";
    FILE* watch = popen(command.c_str(), "r");
    ASSERT_NE(watch, nullptr);
    std::vector<double> rounds;
    char line[4096];
    while (std::fgets(line, sizeof line, watch)) {
        auto json = nlohmann::json::parse(line);
        EXPECT_EQ(json["round"], rounds.size() + 1);
        rounds.push_back(json["calls"][0]["value"].get<double>());
        if (rounds.size() == 1) {
            ASSERT_EQ(write(start[1], "go", 1), 1);
        }
    }
    EXPECT_EQ(pclose(watch), 0);
    ASSERT_EQ(write(stop[1], "go", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {start[0], start[1], stop[0], stop[1]}) close(fd);
    ASSERT_EQ(rounds.size(), 4u) << "one line per round";
    if (rounds[0] < 4096 * kMebibyte) GTEST_SKIP() << "too little free memory to tell";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child touched its memory";
    double lowest = std::min({rounds[1], rounds[2], rounds[3]});
    EXPECT_GE(rounds[0] - lowest, 1024 * kMebibyte) << "the drop shows in a later round";
}

}  // namespace
