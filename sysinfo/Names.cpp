// User, computer and host names from the Carbon name services, the system configuration file and
// gethostname. Only the system version is kept between calls, and only once it is known.
#include "sysinfo/Names.h"

#include <atomic>
#include <cstring>

#include "frame/StringBuild.h"
#include "macos/interfaces/Carbon/CarbonNames.h"
#include "macos/interfaces/Carbon/Gestalt.h"
#include "macos/interfaces/libSystem/UnixNames.h"
#include "sysinfo/GestaltSelectors.h"

using namespace macos;

// The "sysv" response once a query has given a non-zero one; 0 until then, so a failed query is
// made again on the next call. Atomic, so threads asking at once may each query and store the
// same value without a data race.
static std::atomic<UInt32> gMoreCSSystemVersion{0};

namespace {

// The first release of Mac OS X and its updates, 10.0 to 10.0.15, as "sysv" gives them.
constexpr UInt32 kFirstReleaseLowest = 0x1000;
constexpr UInt32 kFirstReleaseHighest = 0x100F;

REALstring HostStringOf(CFStringRef name) {
    if (!name) return nullptr;
    REALstring string = CFString2RBString(name);
    CFRelease(name);
    return string;
}

// The value under the key when the dictionary is one; a list of another shape gives null.
CFTypeRef ValueInDictionary(CFTypeRef dictionary, CFStringRef key) {
    if (!dictionary || CFGetTypeID(dictionary) != CFDictionaryGetTypeID()) return nullptr;
    return CFDictionaryGetValue(static_cast<CFDictionaryRef>(dictionary), key);
}

// "System" -> "System" -> "ComputerName" in the configuration file, retained for the caller.
CFStringRef MachineNameFromConfigurationFile() {
    CFStringRef path = CFSTR("/var/db/SystemConfiguration/preferences.xml");
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    if (!url) return nullptr;
    CFDataRef data = nullptr;
    if (!CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data, nullptr, nullptr,
                                                  nullptr)) {
        CFRelease(url);
        return nullptr;
    }
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorSystemDefault, data,
                                                             kCFPropertyListImmutable, nullptr);
    if (!list) {
        CFRelease(data);
        CFRelease(url);
        return nullptr;
    }
    CFTypeRef name = ValueInDictionary(
        ValueInDictionary(ValueInDictionary(list, CFSTR("System")), CFSTR("System")),
        CFSTR("ComputerName"));
    // A name of another kind than a string is no name.
    if (name && CFGetTypeID(name) != CFStringGetTypeID()) name = nullptr;
    if (name) CFRetain(name);
    CFRelease(list);
    CFRelease(data);
    CFRelease(url);
    return static_cast<CFStringRef>(name);
}

}  // namespace

CFStringRef MoreCSCopyMachineName() {
    if (gMoreCSSystemVersion.load() == 0) {
        // The result code is not looked at: a failed query leaves the response at 0.
        SInt32 response = 0;
        Gestalt(selectors::kSystemVersionBCD, &response);
        if (response != 0) gMoreCSSystemVersion.store(UInt32(response));
    }
    UInt32 version = gMoreCSSystemVersion.load();
    if (version < kFirstReleaseLowest || version > kFirstReleaseHighest) return CSCopyMachineName();
    return MachineNameFromConfigurationFile();
}

REALstring username() { return HostStringOf(CSCopyUserName(false)); }

REALstring shortusername() { return HostStringOf(CSCopyUserName(true)); }

REALstring computername() { return HostStringOf(MoreCSCopyMachineName()); }

REALstring hostname() {
    char name[256];
    // A failed call gives no name, whatever the buffer holds.
    if (macos::gethostname(name, sizeof name) != 0) return nullptr;
    // A name that fills the whole buffer has no NUL: it is the bytes that are there, no more.
    const void* end = std::memchr(name, '\0', sizeof name);
    size_t length = end ? size_t(static_cast<const char*>(end) - name) : sizeof name;
    return REALBuildUnicodeString(name, int64_t(length), kREALEncodingUTF8);
}

REALstring domainname() { return nullptr; }
