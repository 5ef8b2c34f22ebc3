// The host runtime: the resolvers a plugin binds through, the services they answer, the settings
// a test plays an older or a broken host with, and the log of every service call.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {

// When a service set to fail on a schedule fails: the first `successes` calls succeed, then
// `failures` calls fail (every later one by default), then calls succeed again.
struct ServiceFailure {
    static constexpr uint32_t kEveryLaterCall = UINT32_MAX;
    uint32_t successes = 0;
    uint32_t failures = kEveryLaterCall;
};

struct Settings {
    // What "REALGetRBVersion" answers (any double, NaN included); absent: the host has no such
    // service.
    std::optional<double> version = 2013.03;
    // Services the resolvers do not answer, by name ("ResolverPPC" included); "LenB" here makes
    // "REALLoadGlobalMethod" answer null for that global method.
    std::set<std::string> missing;
    // Services that are there but fail, every call: "REALBuildString", "REALConvertString",
    // "StringGetCString" and "REALLoadGlobalMethod" answer null, "PluginGetStringData" 0,
    // "REALGetStringEncoding" 0, "REALGetRBVersion" 0.0 and the global method "LenB" -1.
    std::set<std::string> failing;
    // The same services, failing on a schedule: by name, when.
    std::map<std::string, ServiceFailure> failingCalls;
    // "PluginGetStringData" hands out its bytes without a terminating zero: the byte after the
    // counted bytes is still readable, but not 0.
    bool unterminatedStringData = false;
    // "PluginGetStringData" hands out exactly the counted bytes: the page after them is
    // unreadable, so reading past the count faults.
    bool exactStringData = false;
};

// A fresh host: these settings, no strings, an empty log, no registered module.
void Reset(const Settings& settings);
// Makes a service missing or present again from the next lookup on.
void SetMissing(const std::string& service, bool missing);

// The interface version this host reads records in, from its version as it reports it; the newest
// one it offers is the one of hosts from 2013.03 on.
constexpr int32_t kNewestInterfaceVersion = 12;
int32_t HostInterfaceVersion();

// The first-stage resolver, the one handed to a plugin's REALPluginMain.
void* FirstResolver(const char* name);

// Every resolver lookup and service call since the last TakeLog, oldest first, one line each, as
// "lookup REALBuildString" or "REALBuildString(8) -> s1"; clears the log. The log is for tests and
// tracing: off until SetLogging turns it on, and then at most kLogLimit lines (the last line of a
// TakeLog says how many more were not recorded), or handed line by line to a sink while one is set.
constexpr size_t kLogLimit = 100000;
void SetLogging(bool on);
bool LoggingOn();
using LogSink = void (*)(const std::string& line);
void SetLogSink(LogSink sink);
std::vector<std::string> TakeLog();
void AppendLog(std::string line);

// Misuse of the host since the last TakeMisuses, one line each: a record handed to
// "PluginDisposeStringData" that this host did not fill, or has taken back already; any string
// service called on a string that is not alive or on null; an encoding identifier this host does
// not know; "REALBuildString" with a negative length or null bytes; a method that gave back (or
// kept) a reference to a string argument; a module registered with a version word other than
// the host's, malformed row words or a declaration that does not parse.
std::vector<std::string> TakeMisuses();
void RecordMisuse(std::string what);

// The version the plugin reported to "RegisterPluginVersion", if it did.
std::optional<int32_t> ReportedPluginVersion();

// Encoding identifiers as the log writes them: 0x0600, 0x08000100.
std::string EncodingText(uint32_t encoding);

}  // namespace host
