// Entries may arrive from several threads at once, so the log is guarded.
#include "macos/interfaces/libSystem/SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "macos/model/CallLog.h"

namespace macos {
namespace {
std::mutex gSystemLogLock;
std::vector<std::string> gEntries;

// Formats in two passes: the first only measures, the second writes. An empty result or a
// formatting error gives an empty string.
std::string Formatted(const std::string& format, va_list arguments) {
    va_list again;
    // The measuring pass uses up its argument list, so the second pass needs its own copy.
    va_copy(again, arguments);
    int size = std::vsnprintf(nullptr, 0, format.c_str(), arguments);
    std::string text;
    if (size > 0) {
        // The extra byte is for the terminating NUL that vsnprintf writes; it is cut off again
        // afterwards.
        text.resize(size_t(size) + 1);
        std::vsnprintf(&text[0], text.size(), format.c_str(), again);
        text.resize(size_t(size));
    }
    va_end(again);
    return text;
}
}  // namespace

void NSLog(CFStringRef format, ...) {
    std::string formatText = CFStringText(format);
    RecordCall([&] {
        std::string shown;
        // Newlines are escaped so that the call stays one line of the call log.
        for (char c : formatText) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        return "NSLog(\"" + shown + "\")";
    });
    va_list arguments;
    va_start(arguments, format);
    std::string entry = Formatted(formatText, arguments);
    va_end(arguments);
    if (!entry.empty() && entry.back() == '\n') entry.pop_back();
    // Formatting is already done, so the lock covers only the append.
    std::lock_guard<std::mutex> hold(gSystemLogLock);
    gEntries.push_back(std::move(entry));
}

std::vector<std::string> TakeSystemLog() {
    std::lock_guard<std::mutex> hold(gSystemLogLock);
    std::vector<std::string> entries;
    entries.swap(gEntries);
    return entries;
}

}  // namespace macos
