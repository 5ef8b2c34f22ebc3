/*
 * Formats an epoch time as UTC text; the current-time variant reads the clock and goes through the
 * same formatter.
 */
#include "cli/Timestamp.h"

#include <cstdio>
#include <ctime>

namespace cli {

std::string Rfc3339(int64_t seconds, long nanoseconds) {
    time_t whole = time_t(seconds);
    std::tm parts{};
    // The cast back catches a time_t too narrow for seconds, and gmtime_r fails when the year
    // overflows int.
    if (int64_t(whole) != seconds || !gmtime_r(&whole, &parts)) return "";
    int milliseconds = int((nanoseconds / 1000000) % 1000);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  milliseconds < 0 ? 0 : milliseconds);
    return text;
}

std::string Rfc3339Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Rfc3339(int64_t(now.tv_sec), now.tv_nsec);
}

}  // namespace cli
