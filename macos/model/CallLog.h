// The ledger of operating-system calls: every service of this layer records one line per call, so a
// test can assert which queries were made, in which order, and which were not. It exists for tests
// and tracing: off unless turned on, it costs one relaxed load per call; when on, it holds at most
// kCallLogLimit lines (a host that runs for days keeps flat memory), or hands each line to a sink.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace macos {

constexpr size_t kCallLogLimit = 100000;

// Turns recording on or off for the whole process; off at start.
void SetCallLog(bool on);
// While set, every line goes to the sink as it is made, instead of being kept. Null: kept.
using CallSink = void (*)(const std::string& line);
void SetCallSink(CallSink sink);
// The sink set, or null.
CallSink CallSinkInForce();

namespace detail {
extern std::atomic<bool> gCallLogOn;
void AppendCall(std::string line);
}  // namespace detail

inline bool CallLogOn() { return detail::gCallLogOn.load(std::memory_order_relaxed); }

// A line, or a function that makes it: the function runs only while the log is on, so a call made
// with the log off builds no text.
template <typename Text>
void RecordCall(Text&& text) {
    if (!CallLogOn()) return;
    if constexpr (std::is_invocable_v<Text>)
        detail::AppendCall(std::string(text()));
    else
        detail::AppendCall(std::string(std::forward<Text>(text)));
}

// The calls recorded since the last TakeCalls, oldest first; clears the log. When lines were
// dropped at the limit, the last line says how many.
std::vector<std::string> TakeCalls();

// The files the live machine opened while the log was on, in order, as the paths it asked for
// (below its root); clears the record. Bounded like the call log.
void RecordFileRead(const std::string& path);
std::vector<std::string> TakeFileReads();

}  // namespace macos
