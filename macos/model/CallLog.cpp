// Calls may arrive from several threads at once, so the logs are guarded.
#include "macos/model/CallLog.h"

#include <mutex>

namespace macos {
namespace detail {
std::atomic<bool> gCallLogOn{false};
}

namespace {

struct BoundedLog {
    std::vector<std::string> lines;
    size_t dropped = 0;

    void Add(std::string line) {
        if (lines.size() < kCallLogLimit)
            lines.push_back(std::move(line));
        else
            ++dropped;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(lines);
        if (dropped) taken.push_back("(" + std::to_string(dropped) + " more not recorded)");
        dropped = 0;
        return taken;
    }
};

std::mutex gLogLock;
BoundedLog gCalls, gFileReads;
std::atomic<CallSink> gSink{nullptr};

}  // namespace

void SetCallLog(bool on) { detail::gCallLogOn.store(on); }

void SetCallSink(CallSink sink) { gSink.store(sink); }

CallSink CallSinkInForce() { return gSink.load(); }

void detail::AppendCall(std::string line) {
    if (CallSink sink = gSink.load()) {
        sink(line);
        return;
    }
    std::lock_guard<std::mutex> hold(gLogLock);
    gCalls.Add(std::move(line));
}

std::vector<std::string> TakeCalls() {
    std::lock_guard<std::mutex> hold(gLogLock);
    return gCalls.Take();
}

void RecordFileRead(const std::string& path) {
    if (!CallLogOn()) return;
    if (CallSink sink = gSink.load()) {
        sink("read " + path);
        return;
    }
    std::lock_guard<std::mutex> hold(gLogLock);
    gFileReads.Add(path);
}

std::vector<std::string> TakeFileReads() {
    std::lock_guard<std::mutex> hold(gLogLock);
    return gFileReads.Take();
}

}  // namespace macos
