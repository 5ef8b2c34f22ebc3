// Calls may arrive from several threads at once, so the log is guarded.
#include "macos/CallLog.h"

#include <mutex>

namespace macos {
namespace {
std::mutex gLogLock;
std::vector<std::string> gLog;
}  // namespace

void RecordCall(std::string line) {
    std::lock_guard<std::mutex> hold(gLogLock);
    gLog.push_back(std::move(line));
}

std::vector<std::string> TakeCalls() {
    std::lock_guard<std::mutex> hold(gLogLock);
    std::vector<std::string> calls;
    calls.swap(gLog);
    return calls;
}

}  // namespace macos
