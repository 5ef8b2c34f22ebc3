// The version numbers are read once per process, on the first call of any reader, into a cache
// that never changes afterwards: a process reports the version it first saw.
#include "sysinfo/OSVersion.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "frame/StringBuild.h"
#include "macos/interfaces/Carbon/Gestalt.h"
#include "sysinfo/GestaltSelectors.h"

using namespace macos;

static int32_t VersionMajor = 0;
static int32_t VersionMinor = 0;
static int32_t VersionBugFix = 0;
// The fill runs once even when several threads call readers at once; every reader waits for it.
static std::once_flag VersionInited;

static void InitVersionCache() {
    std::call_once(VersionInited, [] {
        // A failed query leaves its number at 0 for the life of the process.
        SInt32 response = 0;
        if (Gestalt(selectors::kSystemVersionMajor, &response) == noErr) VersionMajor = response;
        if (Gestalt(selectors::kSystemVersionMinor, &response) == noErr) VersionMinor = response;
        if (Gestalt(selectors::kSystemVersionBugFix, &response) == noErr) VersionBugFix = response;
    });
}

REALstring GetOSName() {
    static const char kName[] = "Mac OS X";
    return REALBuildUnicodeString(kName, int64_t(sizeof kName - 1), kREALEncodingASCII);
}

// Appends a number in "%d" at the write position, with at most 11 characters and the terminator.
static char* AppendNumber(char* at, int32_t number) {
    int written = std::snprintf(at, 12, "%d", number);
    return written > 0 ? at + written : at;
}

REALstring GetOSVersionStr() {
    InitVersionCache();
    char text[48] = "Mac OS X ";  // the longest text, 44 characters, and its terminator
    char* at = AppendNumber(text + std::strlen(text), VersionMajor);
    if (VersionMinor != 0 || VersionBugFix != 0) {
        *at++ = '.';
        at = AppendNumber(at, VersionMinor);
    }
    if (VersionBugFix != 0) {
        *at++ = '.';
        at = AppendNumber(at, VersionBugFix);
    }
    return REALBuildUnicodeString(text, int64_t(at - text), kREALEncodingASCII);
}

int32_t GetMacMajorVersion() {
    InitVersionCache();
    return VersionMajor;
}

int32_t GetMacMinorVersion() {
    InitVersionCache();
    return VersionMinor;
}

int32_t GetMacBugFixVersion() {
    InitVersionCache();
    return VersionBugFix;
}

// Whether the system is at least 10.(threshold + 1). Any major version above 10 is later than
// every 10.x release, so it answers true; comparing the minor number alone would call 11.0
// older than 10.5.
static bool AtLeastTenPoint(int32_t threshold) {
    InitVersionCache();
    if (VersionMajor > 10) return true;
    if (VersionMajor <= 9) return false;
    return VersionMinor > threshold;
}

bool isLeopard() { return AtLeastTenPoint(4); }
bool isSnowLeopard() { return AtLeastTenPoint(5); }
bool isLion() { return AtLeastTenPoint(6); }
bool isMountainLion() { return AtLeastTenPoint(7); }
bool isMavericks() { return AtLeastTenPoint(8); }
bool isSyrah() { return AtLeastTenPoint(9); }

bool isMacOSX() { return true; }
