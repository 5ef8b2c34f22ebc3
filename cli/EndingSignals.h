// The signals that end a watch (SIGINT, SIGTERM, SIGHUP) end it between rounds, never inside
// one. While caught they are blocked, except while a round is written, when the handler only
// notes the signal; the sleep between rounds takes them as they come. The watch then ends the
// process as the signal's default action does (the shell sees 128 + N: 130 for Control-C). A
// round that has begun to be written is written whole first; one that has not is not written.
// A signal the program was started ignoring (nohup) stays ignored.
#pragma once

namespace cli {

// Catches the ending signals from here on, and blocks them.
void CatchEndingSignals();

// Whether an ending signal was caught.
bool EndingSignalCaught();

// When an ending signal was caught, ends the process by it: its default action, else (should
// that not end the process) _exit(128 + N).
void EndIfSignalled();

// While alive, the ending signals come through (and so interrupt a write that waits).
class EndingSignalsLetThrough {
  public:
    EndingSignalsLetThrough();
    ~EndingSignalsLetThrough();
    EndingSignalsLetThrough(const EndingSignalsLetThrough&) = delete;
    EndingSignalsLetThrough& operator=(const EndingSignalsLetThrough&) = delete;
};

// Sleeps that long (seconds); an ending signal ends the process at once (EndIfSignalled).
void SleepUnlessEnded(double seconds);

}  // namespace cli
