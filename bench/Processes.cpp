// Both the program we measure and the peer are started the same way (posix_spawn, then waitpid),
// so neither pays for a way of starting that the other does not.
#include "bench/Processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Runs child programs in two ways: ProcessRuns wraps a command as a timed side that starts a new
// process for each iteration, while Child keeps one process alive and talks to it over two pipes.
// Both start through Spawn, which hands on this process's environment, and both collect the exit
// status with Waited. A Child is used in the order Start, then Send and ReadLine, then
// destruction, which ends the conversation.
extern char** environ;

namespace bench {
namespace {

// The pointers lead into the strings of command, so it must stay alive and unchanged while the
// result is used. posix_spawn takes non-const pointers but does not write to the words, hence the
// cast.
std::vector<char*> ArgumentVector(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    return argv;
}

bool Waited(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait while the child still runs; giving up then would leave it
    // uncollected.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    // A child killed by a signal has no exit status to read, so WIFEXITED is asked first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts the command with the file actions; the child's id, or -1 with errno's text in error.
pid_t Spawn(const std::vector<std::string>& command, const posix_spawn_file_actions_t* actions,
            std::string& error) {
    if (command.empty()) {
        error = "no program to start";
        return -1;
    }
    auto argv = ArgumentVector(command);
    pid_t pid = -1;
    // The program is taken as a path, without a search of PATH. The error number is returned, not
    // left in errno.
    int failed = posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ);
    if (failed != 0) {
        error = "cannot start " + command.front() + ": " + std::strerror(failed);
        return -1;
    }
    return pid;
}

}  // namespace

Side ProcessRuns(std::vector<std::string> command) {
    return [command = std::move(command)](uint64_t iterations) -> std::optional<double> {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        bool ok = true;
        std::string error;
        double took = TimeRuns(iterations, [&] {
            // After one failure the remaining iterations start nothing; their time is thrown away
            // below.
            if (!ok) return;
            pid_t pid = Spawn(command, &actions, error);
            ok = pid > 0 && Waited(pid);
        });
        posix_spawn_file_actions_destroy(&actions);
        if (!ok) {
            std::fprintf(
                stderr, "bench: %s\n",
                error.empty() ? (command.front() + " did not exit with 0").c_str() : error.c_str());
            return std::nullopt;
        }
        return took;
    };
}

Child::~Child() {
    // The input is closed before the wait: a child that reads to the end of its input would
    // otherwise never finish, and neither would waitpid.
    if (input_ >= 0) close(input_);
    if (output_) std::fclose(output_);
    if (pid_ > 0) Waited(pid_);
}

bool Child::Start(const std::vector<std::string>& command, std::string& error) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the parent's ends out of the child. If the child inherited the write end
    // of its own input, it would never see that input end. The copies dup2 makes do not carry the
    // flag.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    pid_ = Spawn(command, &actions, error);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends; holding fromChild[1] would keep ReadLine from ever
    // seeing the end of the output.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fdopen(fromChild[0], "r");
    if (!output_) close(fromChild[0]);
    if (pid_ < 0 || !output_) {
        if (error.empty()) error = "cannot read from " + command.front();
        return false;
    }
    return true;
}

bool Child::Send(const std::string& text) {
    if (input_ < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take part of the text: if 10 of 25 bytes go through, the next write starts at
        // offset 10 with 15 left.
        ssize_t put = write(input_, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}

std::optional<std::string> Child::ReadLine() {
    if (!output_) return std::nullopt;
    std::string line;
    char buffer[256];
    // Each pass reads at most 255 characters, so a line of 600 and its line end arrive as 255, 255
    // and 91.
    while (std::fgets(buffer, sizeof buffer, output_)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return line;
        }
    }
    if (line.empty()) return std::nullopt;
    // Output that ends without a line end still counts as a last line.
    return line;
}

}  // namespace bench
