// Free memory is read when it is asked for: touching memory between two calls shows on the
// second, in the plugin and in plugin-host's watch. Other processes' memory moves as it will, so
// each answer is held to the kernel's own figure read while it was made. These tests run alone
// (no other test touches memory meanwhile), and skip where the machine keeps too little free
// memory to tell.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/PluginFixture.h"
#include "tests/support/PluginHost.h"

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

// This machine's free memory as the kernel counts it (/proc/meminfo's MemFree, the counter
// sysinfo(2) reads too), sampled by a thread of its own from Start to Range, so an answer can be
// held to what the kernel said while it was being made, however other processes' memory moves.
class KernelFreeMemory {
  public:
    KernelFreeMemory() : thread_([this] {
        while (!stop_) {
            Sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {}
    ~KernelFreeMemory() {
        stop_ = true;
        thread_.join();
    }
    void Start() {
        double now = Read();
        std::lock_guard<std::mutex> lock(mutex_);
        low_ = high_ = now;
    }
    // The lowest and the highest figure since Start, one read now included.
    std::pair<double, double> Range() {
        Sample();
        std::lock_guard<std::mutex> lock(mutex_);
        return {low_, high_};
    }

  private:
    static double Read() {
        std::ifstream meminfo("/proc/meminfo");
        std::string key;
        double kilobytes = 0;
        while (meminfo >> key >> kilobytes) {
            if (key == "MemFree:") return kilobytes * 1024;
            meminfo.ignore(1 << 20, '\n');
        }
        return -1;
    }
    void Sample() {
        double now = Read();
        std::lock_guard<std::mutex> lock(mutex_);
        low_ = std::min(low_, now);
        high_ = std::max(high_, now);
    }

    std::mutex mutex_;
    double low_ = 0, high_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// How far the kernel's counter may move between its nearest sample and the moment the plugin read
// it.
constexpr double kSlack = 32 * kMebibyte;

bool Within(double answer, std::pair<double, double> range) {
    return answer >= range.first - kSlack && answer <= range.second + kSlack;
}

class LiveMemoryTest : public testing_support::PluginTest {};

// Each answer is the kernel's figure of its moment; touching memory between two calls takes the
// second answer away from the first, unless other processes gave back as much meanwhile (then
// the test tries again).
TEST_F(LiveMemoryTest, AvailableRAMFollowsTheFreePages) {
    LoadLive();
    KernelFreeMemory kernel;
    for (int attempt = 0; attempt < 5; ++attempt) {
        kernel.Start();
        const double before = std::get<double>(Eval("AvailableRAM"));
        const auto rangeBefore = kernel.Range();
        ASSERT_GT(before, 0.0);
        if (before < 2048 * kMebibyte) GTEST_SKIP() << "too little free memory to tell";
        EXPECT_TRUE(Within(before, rangeBefore))
            << before << " while the kernel said " << rangeBefore.first << " to " << rangeBefore.second;
        TouchedMemory touched(512 << 20);
        ASSERT_TRUE(touched.ok());
        kernel.Start();
        const double after = std::get<double>(Eval("AvailableRAM"));
        const auto rangeAfter = kernel.Range();
        ASSERT_TRUE(Within(after, rangeAfter))
            << after << " while the kernel said " << rangeAfter.first << " to " << rangeAfter.second
            << "; before touching " << before;
        if (!Within(before, rangeAfter)) return;
    }
    GTEST_SKIP() << "other processes gave back as much memory as was touched, five times over";
}

// A child that touches 2 GiB once told to, says so, and holds it until told to let go.
pid_t ToucherChild(int start, int touched, int stop) {
    pid_t child = fork();
    if (child != 0) return child;
    char byte;
    if (read(start, &byte, 1) != 1) _exit(1);
    TouchedMemory memory(size_t(2048) << 20);
    if (write(touched, "t", 1) != 1) _exit(1);
    if (read(stop, &byte, 1) < 0) _exit(1);
    _exit(memory.ok() ? 0 : 1);
}

// The lines a watch prints on a pipe, read whole; Available() takes only what is there already.
class WatchLines {
  public:
    explicit WatchLines(int fd) : fd_(fd) {}
    // The next line, waiting for it; false at the end.
    bool Next(std::string& line) { return Take(line, true); }
    // The next line already written, without waiting.
    bool Available(std::string& line) { return Take(line, false); }

  private:
    bool Take(std::string& line, bool wait) {
        while (true) {
            size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return true;
            }
            pollfd ready = {fd_, POLLIN, 0};
            if (!wait && poll(&ready, 1, 0) != 1) return false;
            char chunk[4096];
            ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            buffer_.append(chunk, size_t(got));
        }
    }
    int fd_;
    std::string buffer_;
};

// plugin-host (under the emulator on a cross build) as a child of its own, its standard output the
// pipe returned; the command is made before the fork, so the child only redirects and runs it.
pid_t StartPluginHost(const std::string& arguments, int& output) {
    const std::string command =
        "exec " + testing_support::PluginHostCommand(arguments) + " 2>/dev/null";
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    output = fds[0];
    return child;
}

// A child of the test, killed and waited for when the test ends before it is waited for.
struct ChildProcess {
    pid_t pid;
    ~ChildProcess() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Waits for the child's end; its status.
    int Wait() {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) pid = 0;
        return status;
    }
};

// The watch is stopped after its first round while a child touches 2 GiB, then let go on: a round
// that begins after that answers the kernel's figure of its moment, not the first round's.
TEST(PluginHostWatchTest, EveryRoundReadsTheFreeMemoryAgain) {
    int start[2], touched[2], stop[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(touched), 0);
    ASSERT_EQ(pipe(stop), 0);
    ChildProcess child{ToucherChild(start[0], touched[1], stop[0])};
    ASSERT_GE(child.pid, 0);
    // Only the child writes here: if it dies, the read below sees the end instead of waiting.
    close(touched[1]);
    constexpr int kRounds = 10;
    int output = -1;
    ChildProcess watch{StartPluginHost("--json --every 0.2 --count " + std::to_string(kRounds) + " AvailableRAM", output)};
    ASSERT_GE(watch.pid, 0);
    KernelFreeMemory kernel;
    WatchLines lines(output);
    std::vector<double> rounds;
    std::string line;
    auto take = [&](const std::string& text) {
        auto json = nlohmann::json::parse(text);
        EXPECT_EQ(json["round"], rounds.size() + 1);
        rounds.push_back(json["calls"][0]["value"].get<double>());
    };
    ASSERT_TRUE(lines.Next(line));
    take(line);
    const bool canTell = rounds[0] >= 4096 * kMebibyte;
    int status = 0;
    std::optional<double> later;
    std::pair<double, double> range;
    if (canTell) {
        // Stopped, every round already written is taken; the one it may be in the middle of is
        // passed over, and the next begins after it goes on.
        ASSERT_EQ(kill(watch.pid, SIGSTOP), 0);
        ASSERT_EQ(waitpid(watch.pid, &status, WUNTRACED), watch.pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        while (lines.Available(line)) take(line);
        const size_t wanted = rounds.size() + 2;
        char byte;
        ASSERT_EQ(write(start[1], "go", 1), 1);
        ASSERT_EQ(read(touched[0], &byte, 1), 1) << "the child touched its memory";
        kernel.Start();
        ASSERT_EQ(kill(watch.pid, SIGCONT), 0);
        while (rounds.size() < wanted && lines.Next(line)) take(line);
        ASSERT_EQ(rounds.size(), wanted) << "rounds after the watch went on";
        range = kernel.Range();
        later = rounds.back();
    }
    while (lines.Next(line)) take(line);
    status = watch.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(output);
    // A child never told to start sees the end of its pipe and touches nothing.
    close(start[1]);
    ASSERT_EQ(write(stop[1], "go", 1), 1);
    child.Wait();
    for (int fd : {start[0], touched[0], stop[0], stop[1]}) close(fd);
    EXPECT_EQ(rounds.size(), size_t(kRounds)) << "one line per round";
    if (!canTell) GTEST_SKIP() << "too little free memory to tell";
    EXPECT_TRUE(Within(*later, range))
        << *later << " while the kernel said " << range.first << " to " << range.second;
    if (Within(rounds[0], range))
        GTEST_SKIP() << "other processes gave back as much memory as the child touched";
}

}  // namespace
