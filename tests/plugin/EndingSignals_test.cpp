// A watch ended by SIGINT, SIGTERM or SIGHUP ends with that signal's status, and every line its
// reader got is a whole round. The reader is slow: it stops reading in the middle of a round far
// larger than the pipe, so the watch is waiting to write the rest when the signal comes; nothing
// waits for time, only for output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/PluginHost.h"

namespace {

struct Ending {
    int signal = 0;  // the signal that ended the watch (or its 128 + N exit status), else 0
    int status = -1;  // the exit status when it exited otherwise
    std::string output;
};

// Runs a watch into a pipe of one page, reads until `before` bytes of its second round are in,
// stops reading, sends the signal, then reads to the end.
Ending InterruptedWatch(const std::string& arguments, int signal, size_t before) {
    Ending ending;
    int output[2];
    if (pipe(output) != 0) return ending;
    fcntl(output[0], F_SETPIPE_SZ, 4096);  // the smallest the kernel allows; else the default
    std::string command = "exec " + testing_support::PluginHostCommand(arguments);
    pid_t child = fork();
    if (child == 0) {
        dup2(output[1], 1);
        close(output[0]);
        close(output[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // As a shell starts a job in the foreground: nothing ignored, nothing blocked.
        for (int each : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(each, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    size_t firstLineEnd = std::string::npos;
    char byte;
    while (read(output[0], &byte, 1) == 1) {
        ending.output += byte;
        if (firstLineEnd == std::string::npos && byte == '\n') firstLineEnd = ending.output.size();
        if (firstLineEnd != std::string::npos && ending.output.size() >= firstLineEnd + before) break;
    }
    kill(child, signal);
    char buffer[65536];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) ending.output.append(buffer, size_t(got));
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    if (WIFEXITED(status)) {
        ending.status = WEXITSTATUS(status);
        if (ending.status > 128) ending.signal = ending.status - 128;
    }
    return ending;
}

// One round of 600 calls, over 100 KB as JSON: larger than any pipe's default buffer.
std::string ManyCalls() {
    std::string calls;
    for (int i = 0; i < 600; ++i) calls += " OSName";
    return calls;
}

TEST(EndingSignalsTest, AnEndedWatchLeavesNoRoundCut) {
    struct Case {
        const char* name;
        std::string arguments;
        size_t before;  // bytes of the second round read before the signal is sent
    };
    const Case cases[] = {
        // The watch is held in the middle of writing its second round.
        {"in the middle of a round", "--json --every 0.01" + ManyCalls(), 1},
        // The watch sleeps, or has just begun the next round.
        {"between rounds", "--json --every 3600 OSName", 0},
    };
    for (const auto& c : cases) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            for (int attempt = 0; attempt < 3; ++attempt) {
                SCOPED_TRACE(std::string(c.name) + ", " + strsignal(signal) + ", attempt " + std::to_string(attempt));
                Ending ending = InterruptedWatch(c.arguments, signal, c.before);
                EXPECT_EQ(ending.signal, signal) << "exit status " << ending.status;
                ASSERT_FALSE(ending.output.empty());
                EXPECT_EQ(ending.output.back(), '\n') << "the last line is cut";
                size_t start = 0, rounds = 0;
                for (size_t end; (end = ending.output.find('\n', start)) != std::string::npos; start = end + 1) {
                    auto round = nlohmann::json::parse(ending.output.substr(start, end - start), nullptr, false);
                    ASSERT_TRUE(round.is_object()) << "line " << rounds + 1 << " is no whole round";
                    EXPECT_EQ(round["round"], ++rounds);
                }
            }
        }
    }
}

}  // namespace
