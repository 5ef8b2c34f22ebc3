// The time of a watch's round as RFC 3339 writes it, in UTC: "2026-12-25T10:44:51.123Z".
#pragma once
#include <cstdint>
#include <string>

namespace cli {

// The moment, seconds and nanoseconds since the epoch, to the millisecond (truncated).
std::string Rfc3339(int64_t seconds, long nanoseconds);
// The moment of the call, from the real-time clock.
std::string Rfc3339Now();

}  // namespace cli
