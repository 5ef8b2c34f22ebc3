// The services are plain functions, as a plugin calls them; they share one state guarded by a
// lock, since a plugin may call them from several threads.
#include "host/Runtime.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "host/Encodings.h"
#include "host/HostStrings.h"
#include "host/Registry.h"
#include "host/StringData.h"

namespace host {
namespace {

// std::mutex is not recursive, and AppendLog, RecordMisuse, IsMissing, IsFailing and
// HostInterfaceVersion each take this lock themselves. Calling one of them while holding it would
// deadlock, so the services log first and lock afterwards, or close the locked scope before they
// log.
std::mutex gLock;
Settings gSettings;
std::vector<std::string> gLog;
size_t gLogDropped = 0;  // lines not kept since the last TakeLog, the log being full
std::optional<int32_t> gReportedVersion;
// Filled whether or not logging is on, and without a limit such as gLog has.
std::vector<std::string> gMisuses;

// The only global method this host offers to plugins.
const char* const kLenBDeclaration = "LenB( s as string ) as integer";

// The record "PluginGetStringData" fills: the bytes, their count, their encoding, two words the
// host leaves alone.
struct StringDataRecord {
    const void* bytes;
    Word count;
    Word encoding;
    Word reserved[2];
};

// Asked at lookup time, so a service marked missing later still works through a pointer the plugin
// already holds.
bool IsMissing(const char* name) {
    std::lock_guard<std::mutex> hold(gLock);
    return gSettings.missing.count(name) != 0;
}

// Calls made of each service set to fail on a schedule, since the last Reset.
std::map<std::string, uint32_t> gCallsMade;

// Whether this call of the service fails; every call of a service that can fail asks once.
bool IsFailing(const char* name) {
    std::lock_guard<std::mutex> hold(gLock);
    // An entry in `failing` wins over a schedule and returns before the counter moves, so these
    // calls do not use up the schedule's successes.
    if (gSettings.failing.count(name) != 0) return true;
    auto scheduled = gSettings.failingCalls.find(name);
    if (scheduled == gSettings.failingCalls.end()) return false;
    // `made` is the number of earlier calls, starting at 0. With successes = 2 and failures = 1,
    // calls 0 and 1 succeed, call 2 fails (2 - 2 = 0 < 1) and call 3 succeeds again (1 < 1 is
    // false). The subtraction cannot wrap, because a smaller `made` has returned by then.
    uint32_t made = gCallsMade[name]++;
    const ServiceFailure& when = scheduled->second;
    if (made < when.successes) return false;
    return when.failures == ServiceFailure::kEveryLaterCall ||
           made - when.successes < when.failures;
}

extern "C" void HostRegisterPluginVersion(int32_t version) {
    AppendLog("RegisterPluginVersion(" + std::to_string(version) + ")");
    std::lock_guard<std::mutex> hold(gLock);
    gReportedVersion = version;
}

extern "C" double HostGetRBVersion() {
    AppendLog("REALGetRBVersion()");
    if (IsFailing("REALGetRBVersion")) return 0.0;
    std::lock_guard<std::mutex> hold(gLock);
    // The resolver hands this service out only while a version is set; the 0.0 covers a plugin
    // that kept the pointer across a Reset to settings without one.
    return gSettings.version.value_or(0.0);
}

extern "C" void HostRegisterModule(void* definition) {
    AppendLog("PluginRegisterModule()");
    // The layout follows the settings at the moment of registration. The lock is already released
    // when TakeModule runs, so misuse found there can be recorded.
    TakeModule(definition, HostInterfaceVersion());
}

// A reference taken or given back on a string that is not alive (or on null) is the plugin's fault:
// the real host would crash or free a string still in use. The same holds for every other service
// that takes a string.
void CheckLive(const char* service, void* string) {
    // This only records; the calling service carries on and decides for itself what to answer.
    if (!IsLiveString(string))
        RecordMisuse(std::string(service) + (string ? " of a string not alive" : " of null"));
}

// An encoding identifier the host does not know would be taken as garbage by a real host.
void CheckEncoding(const char* service, uint32_t encoding) {
    if (!IsKnownEncoding(encoding))
        RecordMisuse(std::string(service) + " with the unknown encoding " + EncodingText(encoding));
}

extern "C" void* HostBuildString(const char* data, int32_t count) {
    if (count < 0) RecordMisuse("REALBuildString with the negative length " + std::to_string(count));
    if (!data && count > 0) RecordMisuse("REALBuildString of null bytes");
    Handle made = nullptr;
    // IsFailing stands first in the condition so that every call counts towards a schedule, even
    // one with bad arguments. The count is known not to be negative before it becomes a size_t,
    // where -1 would turn into a huge length. Null data with a count of 0 makes an empty string;
    // the refused cases leave `made` null.
    if (!IsFailing("REALBuildString") && count >= 0 && (data || count == 0))
        made = NewString(std::string_view(data ? data : "", size_t(count)), kMacRoman);
    AppendLog("REALBuildString(" + std::to_string(count) + ") -> " + StringName(made));
    return made;
}

extern "C" void HostLockString(void* string) {
    AppendLog("REALLockString(" + StringName(string) + ")");
    CheckLive("REALLockString", string);
    Retain(string);
}

extern "C" void HostUnlockString(void* string) {
    AppendLog("REALUnlockString(" + StringName(string) + ")");
    // Checked before the release: when this call gives back the last reference, the string is no
    // longer alive afterwards, and a correct call would be recorded as misuse.
    CheckLive("REALUnlockString", string);
    Release(string);
}

// Objects are not tracked as strings are: the call leaves only its address in the log and changes
// no state.
extern "C" void HostUnlockObject(void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", object);
    AppendLog(std::string("REALUnlockObject(") + text + ")");
}

extern "C" uint32_t HostGetStringEncoding(void* string) {
    // Read before logging so that the line can carry the answer; a failing service and a string
    // that is not alive both give 0.
    uint32_t encoding =
        !IsFailing("REALGetStringEncoding") && IsLiveString(string) ? StringEncoding(string) : 0;
    AppendLog("REALGetStringEncoding(" + StringName(string) + ") -> " + EncodingText(encoding));
    CheckLive("REALGetStringEncoding", string);
    return encoding;
}

extern "C" void HostSetStringEncoding(void* string, uint32_t encoding) {
    AppendLog("REALSetStringEncoding(" + StringName(string) + ", " + EncodingText(encoding) + ")");
    CheckLive("REALSetStringEncoding", string);
    // An unknown encoding is recorded but still passed on to the string.
    CheckEncoding("REALSetStringEncoding", encoding);
    SetStringEncoding(string, encoding);
}

extern "C" void* HostConvertString(void* string, uint32_t encoding) {
    Handle made = nullptr;
    if (!IsFailing("REALConvertString") && IsLiveString(string)) {
        // A successful conversion yields a new string with its own handle, even when the encoding
        // is the one the source already has; the source's references are not touched. When Convert
        // gives nothing, the answer stays null.
        auto converted = Convert(StringBytes(string), StringEncoding(string), encoding);
        if (converted) made = NewString(*converted, encoding);
    }
    AppendLog("REALConvertString(" + StringName(string) + ", " + EncodingText(encoding) + ") -> " +
              StringName(made));
    CheckLive("REALConvertString", string);
    CheckEncoding("REALConvertString", encoding);
    return made;
}

extern "C" int32_t HostGetStringData(void* string, uint32_t encoding, StringDataRecord* record) {
    std::optional<std::string> bytes;
    if (!IsFailing("PluginGetStringData") && record && IsLiveString(string)) {
        uint32_t own = StringEncoding(string);
        // Bytes asked for in the string's own encoding, or in none in particular, go out as stored
        // and skip Convert, so they cannot fail on content that does not convert.
        if (encoding == kNoEncoding || own == encoding)
            bytes = StringBytes(string);
        else
            bytes = Convert(StringBytes(string), own, encoding);
    }
    std::string line =
        "PluginGetStringData(" + StringName(string) + ", " + EncodingText(encoding) + ") -> ";
    // The checks come before the early return, so misuse is recorded even when the answer is 0. In
    // that case the record is left as the plugin passed it.
    CheckLive("PluginGetStringData", string);
    CheckEncoding("PluginGetStringData", encoding);
    if (!record) RecordMisuse("PluginGetStringData without a record");
    if (!bytes) {
        AppendLog(line + "0");
        return 0;
    }
    BlockEnd end = BlockEnd::kZero;
    {
        // The inner scope ends the lock before AppendLog needs it again. With both settings on,
        // exactStringData wins, being applied last.
        std::lock_guard<std::mutex> hold(gLock);
        if (gSettings.unterminatedStringData) end = BlockEnd::kNonZero;
        if (gSettings.exactStringData) end = BlockEnd::kNothing;
    }
    HandedOutBlock block = HandOutBlock(*bytes, StringName(string), encoding, end);
    record->bytes = block.bytes;
    record->count = Word(block.count);
    record->encoding = Word(encoding);
    AppendLog(line + block.name);
    return 1;
}

extern "C" void HostDisposeStringData(StringDataRecord* record) {
    std::string name;
    // The block is found by the address in the record, so that field must come back unchanged. The
    // record itself is not cleared here.
    bool known = record && TakeBackBlock(record->bytes, name);
    AppendLog("PluginDisposeStringData(" + (known ? name : std::string("unknown")) + ")");
    if (!known) RecordMisuse("PluginDisposeStringData of a block this host did not hand out");
}

extern "C" const char* HostStringGetCString(void* string) {
    AppendLog("StringGetCString(" + StringName(string) + ")");
    CheckLive("StringGetCString", string);
    if (IsFailing("StringGetCString")) return nullptr;
    return StoredBytes(string);
}

extern "C" int32_t HostLenB(void* string) {
    // A failure gives -1, which no real length can equal, since an empty string counts 0.
    auto count = IsFailing("LenB") ? -1 : int32_t(StringSize(string));
    AppendLog("LenB(" + StringName(string) + ") -> " + std::to_string(count));
    CheckLive("LenB", string);
    return count;
}

extern "C" void* HostLoadGlobalMethod(const char* className, const char* declaration) {
    void* method = nullptr;
    // The declaration must match character for character, spaces included: "LenB(s as string) as
    // integer" gets null. A class name also leads to null, as only a global method is offered.
    if (!IsFailing("REALLoadGlobalMethod") && !className && declaration &&
        std::string(declaration) == kLenBDeclaration && !IsMissing("LenB"))
        method = reinterpret_cast<void*>(&HostLenB);
    AppendLog(std::string("REALLoadGlobalMethod(") + (className ? className : "null") + ", " +
              (declaration ? declaration : "null") + ") -> " + (method ? "LenB" : "null"));
    return method;
}

// Declared ahead because the table below lists it while its own body searches that table; asking
// it for "ResolverPPC" returns this same function.
void* SecondResolver(const char* name);

const std::map<std::string, void*>& Services() {
    // Built once on first use and never changed, so lookups read it without gLock.
    // "REALGetRBVersion" is left out because its presence depends on the settings, and "LenB"
    // because it is reached through "REALLoadGlobalMethod".
    static const std::map<std::string, void*> services = {
        {"ResolverPPC", reinterpret_cast<void*>(&SecondResolver)},
        {"RegisterPluginVersion", reinterpret_cast<void*>(&HostRegisterPluginVersion)},
        {"PluginRegisterModule", reinterpret_cast<void*>(&HostRegisterModule)},
        {"REALBuildString", reinterpret_cast<void*>(&HostBuildString)},
        {"REALLockString", reinterpret_cast<void*>(&HostLockString)},
        {"REALUnlockString", reinterpret_cast<void*>(&HostUnlockString)},
        {"REALUnlockObject", reinterpret_cast<void*>(&HostUnlockObject)},
        {"REALGetStringEncoding", reinterpret_cast<void*>(&HostGetStringEncoding)},
        {"REALSetStringEncoding", reinterpret_cast<void*>(&HostSetStringEncoding)},
        {"REALConvertString", reinterpret_cast<void*>(&HostConvertString)},
        {"PluginGetStringData", reinterpret_cast<void*>(&HostGetStringData)},
        {"PluginDisposeStringData", reinterpret_cast<void*>(&HostDisposeStringData)},
        {"StringGetCString", reinterpret_cast<void*>(&HostStringGetCString)},
        {"REALLoadGlobalMethod", reinterpret_cast<void*>(&HostLoadGlobalMethod)},
    };
    return services;
}

void* SecondResolver(const char* name) {
    AppendLog(std::string("lookup ") + name);
    if (!name || IsMissing(name)) return nullptr;
    std::string wanted = name;
    if (wanted == "REALGetRBVersion") {
        std::lock_guard<std::mutex> hold(gLock);
        if (!gSettings.version) return nullptr;
        return reinterpret_cast<void*>(&HostGetRBVersion);
    }
    auto found = Services().find(wanted);
    return found == Services().end() ? nullptr : found->second;
}

}  // namespace

void RecordMisuse(std::string what) {
    std::lock_guard<std::mutex> hold(gLock);
    gMisuses.push_back(std::move(what));
}

void Reset(const Settings& settings) {
    // These run before the lock is taken, so anything they log or record can take it, and is then
    // wiped below. The logging switch and the sink are not part of a reset and stay as they were.
    ResetStrings();
    ResetStringData();
    ForgetModules();
    std::lock_guard<std::mutex> hold(gLock);
    gSettings = settings;
    gLog.clear();
    gLogDropped = 0;
    gMisuses.clear();
    gReportedVersion.reset();
    gCallsMade.clear();
}

void SetMissing(const std::string& service, bool missing) {
    std::lock_guard<std::mutex> hold(gLock);
    if (missing)
        gSettings.missing.insert(service);
    else
        gSettings.missing.erase(service);
}

int32_t HostInterfaceVersion() {
    std::lock_guard<std::mutex> hold(gLock);
    // An absent version counts as 0.0 and NaN fails every comparison, so both give 9; 2012.5 gives
    // 10 and 2013.02 gives 11. The setting is read directly, so making "REALGetRBVersion" fail
    // does not change the layout.
    double version = gSettings.version.value_or(0.0);
    if (version >= 2013.03) return kNewestInterfaceVersion;
    if (version >= 2013.0) return 11;
    if (version >= 2012.0) return 10;
    return 9;
}

void* FirstResolver(const char* name) {
    AppendLog(std::string("first-stage lookup ") + (name ? name : "(null)"));
    // The only name answered at this stage is "ResolverPPC"; all other services are looked up
    // through the function it returns.
    if (!name || std::string(name) != "ResolverPPC" || IsMissing(name)) return nullptr;
    return reinterpret_cast<void*>(&SecondResolver);
}

std::vector<std::string> TakeLog() {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<std::string> log;
    log.swap(gLog);
    // After 100003 lines the result has 100001 entries: the first 100000 and "(3 more not
    // recorded)".
    if (gLogDropped) log.push_back("(" + std::to_string(gLogDropped) + " more not recorded)");
    gLogDropped = 0;
    return log;
}

namespace {
// Atomics rather than fields under gLock, so that with logging off AppendLog costs one load and no
// locking.
std::atomic<bool> gLogOn{false};
std::atomic<LogSink> gLogSink{nullptr};
}  // namespace

void SetLogging(bool on) { gLogOn.store(on); }
void SetLogSink(LogSink sink) { gLogSink.store(sink); }
bool LoggingOn() { return gLogOn.load(std::memory_order_relaxed); }

void AppendLog(std::string line) {
    if (!LoggingOn()) return;
    // Loaded once, so a sink cleared by another thread cannot become null between the test and the
    // call. It runs without gLock and may therefore call back into the host, but several threads
    // can be in it at once. Lines given to a sink are neither kept nor counted as dropped.
    if (LogSink sink = gLogSink.load()) {
        sink(line);
        return;
    }
    std::lock_guard<std::mutex> hold(gLock);
    if (gLog.size() < kLogLimit)
        gLog.push_back(std::move(line));
    else
        ++gLogDropped;
}

std::vector<std::string> TakeMisuses() {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<std::string> misuses;
    misuses.swap(gMisuses);
    return misuses;
}

// The last reported version wins; a Reset makes it absent again.
std::optional<int32_t> ReportedPluginVersion() {
    std::lock_guard<std::mutex> hold(gLock);
    return gReportedVersion;
}

std::string EncodingText(uint32_t encoding) {
    char text[16];
    // Values up to 0xFFFF take four digits and larger ones eight; the longest text is 10
    // characters plus the terminating zero, which fits the 16 bytes.
    std::snprintf(text, sizeof text, encoding > 0xFFFF ? "0x%08X" : "0x%04X", unsigned(encoding));
    return text;
}

}  // namespace host
