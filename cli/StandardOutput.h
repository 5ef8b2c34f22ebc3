// Standard output as the tools of a pipeline treat it: every write is checked, a reader that went
// away ends the program quietly as SIGPIPE's default action does (the shell sees 128 + 13 = 141),
// and any other failure (a full disk, /dev/full) is one line on standard error.
#pragma once
#include <string>
#include <string_view>

namespace cli {

// Makes a failed write to a pipe a failed write, not a signal, until FlushStandardOutput looks at
// it (so what the program prints is flushed and checked in one place).
void CatchBrokenPipes();

// Writes the text to standard output (buffered).
void Print(const std::string& text);

// Flushes standard output. True when everything printed so far reached it. When the reader went
// away, the process ends here by SIGPIPE, without a word; on any other failure, prints
// "plugin-host: cannot write standard output: REASON" on standard error (the first time only)
// and gives false.
bool FlushStandardOutput();

// Writes the text to standard output at once (what Print buffered goes first) in one loop that
// ends only when the whole text is written or a write fails as FlushStandardOutput says. Before
// its first byte is out, stop (when given) is asked after each interruption, and when it says so
// nothing of the text is written; once a byte is out, the rest follows whatever comes.
bool WriteWhole(std::string_view text, bool (*stop)() = nullptr);

}  // namespace cli
