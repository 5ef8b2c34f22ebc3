// Whole programs as sides of a comparison, and the child processes the peers run in.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/Interleaved.h"

namespace bench {

// One iteration starts the program with the arguments (standard input and output on /dev/null,
// standard error passed through), and waits for it; a run that cannot start or does not exit 0
// fails the sample.
Side ProcessRuns(std::vector<std::string> command);

// A child with a pipe each way: its standard input is written through `input` (a file
// descriptor), its standard output read through `output`.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // Closes both pipes, so the child sees the end of its input, and waits for it.
    ~Child();

    // Starts the program; error names it and says why it did not start.
    bool Start(const std::vector<std::string>& command, std::string& error);
    // Writes the text to the child's input; false when the child is gone.
    bool Send(const std::string& text);
    // The child's next line of output without its line end; absent at the end of its output.
    std::optional<std::string> ReadLine();

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
};

}  // namespace bench
