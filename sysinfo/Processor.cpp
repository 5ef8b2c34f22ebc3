// Processor counts from sysctl, clocks from Gestalt, names from the processor type code, and the
// Carbon processor services passed through. Nothing is cached; every call asks again.
#include "sysinfo/Processor.h"

#include <cstdio>
#include <cstring>

#include "frame/StringBuild.h"
#include "macos/interfaces/Carbon/Gestalt.h"
#include "macos/interfaces/Carbon/Multiprocessing.h"
#include "macos/interfaces/libSystem/Sysctl.h"
#include "sysinfo/GestaltSelectors.h"

using namespace macos;

namespace {

// The modes and the names they read cross: mode 1, the value of kProcessorCountLogical, has
// always answered the physical count, and mode 2, kProcessorCountPhysical, the logical one.
// Programs written against the module rely on what each number returns, so it stays so.
constexpr int32_t kModeReadingPhysical = 1;
constexpr int32_t kModeReadingLogical = 2;

int32_t CountByName(const char* name) {
    int32_t answer = 0;
    size_t size = sizeof answer;
    // The call's result is not looked at: an unknown name leaves the preset 0, which is the answer.
    sysctlbyname(name, &answer, &size, nullptr, 0);
    return answer;
}

// The megahertz selector first, scaled; else the hertz one. A hertz response is read as
// unsigned: a clock of 2^31 Hz or more (2.15 GHz and up) is a large positive number, never a
// negative one.
double ClockInHertz(OSType megahertz, OSType hertz) {
    SInt32 response = 0;
    if (Gestalt(megahertz, &response) == noErr) return double(response) * 1000000.0;
    if (Gestalt(hertz, &response) == noErr) return double(UInt32(response));
    return -1.0;
}

struct ProcessorName {
    SInt32 code;  // the "cput" response
    const char* name;
};

constexpr ProcessorName kProcessorNames[] = {
    {0x101, "PowerPC 601"},
    {0x103, "PowerPC 603"},
    {0x104, "PowerPC 604"},
    {0x106, "PowerPC 603e"},
    {0x107, "PowerPC 603ev"},
    {0x108, "PowerPC G3 (750)"},
    {0x109, "PowerPC 604e"},
    {0x10A, "PowerPC 604ev"},
    {0x10C, "PowerPC G4 (7400)"},
    {0x110, "PowerPC G4 (7450)"},
    {0x111, "PowerPC G4 (7460/7455)"},
    {0x112, "PowerPC G4 (7447)"},
    {0x113, "PowerPC G4 (7447a)"},
    {0x120, "PowerPC G3 (750FX)"},
    {0x139, "PowerPC G5 (970)"},
    {0x13C, "PowerPC G5 (970FX)"},
    {0x144, "PowerPC G5 (970MP)"},
};

// The name of the processor type, or the prefix and the code in decimal for a type without one.
REALstring NameOfProcessor(const char* unknownPrefix, uint32_t encoding) {
    SInt32 code = 0;
    if (Gestalt(selectors::kProcessorType, &code) != noErr) return nullptr;
    for (const auto& row : kProcessorNames)
        if (row.code == code)
            return REALBuildUnicodeString(row.name, int64_t(std::strlen(row.name)), encoding);
    // The longer prefix, 11 characters for any 32-bit number, and the terminator.
    constexpr size_t kNumberRoom = 12;
    char text[sizeof "Unknown PowerPC CPU ID: " - 1 + kNumberRoom];
    size_t prefixLength = std::strlen(unknownPrefix);
    if (prefixLength + kNumberRoom > sizeof text) return nullptr;
    std::memcpy(text, unknownPrefix, prefixLength);
    int digits = std::snprintf(text + prefixLength, kNumberRoom, "%d", int(code));
    if (digits < 0 || digits >= int(kNumberRoom)) return nullptr;
    return REALBuildUnicodeString(text, int64_t(prefixLength) + digits, encoding);
}

}  // namespace

int32_t ProcessorCount(int32_t mode) {
    if (mode == kModeReadingPhysical) return CountByName("hw.physicalcpu");
    if (mode == kModeReadingLogical) return CountByName("hw.logicalcpu");
    int32_t answer = 0;
    size_t size = sizeof answer;
    int name[2] = {CTL_HW, HW_NCPU};
    if (sysctl(name, 2, &answer, &size, nullptr, 0) == -1) return 1;
    return answer;
}

double rbGetCPUSpeed() {
    return ClockInHertz(selectors::kProcessorClockMHz, selectors::kProcessorClockHz);
}

double _GetCPUSpeed() { return rbGetCPUSpeed(); }

double rbGetBusSpeed() { return ClockInHertz(selectors::kBusClockMHz, selectors::kBusClockHz); }

// Only the hertz selector, and its response as the system gives it.
int32_t _GetBusSpeed() {
    SInt32 response = 0;
    if (Gestalt(selectors::kBusClockHz, &response) == noErr) return response;
    return -1;
}

int32_t _GetCPUCount() { return int32_t(MPProcessors()); }
int32_t _CurrentProcessorSpeed() { return CurrentProcessorSpeed(); }
int32_t _MaximumProcessorSpeed() { return MaximumProcessorSpeed(); }
int32_t _MinimumProcessorSpeed() { return MinimumProcessorSpeed(); }

REALstring CPUBrandString() {
    return NameOfProcessor("Unknown PowerPC CPU ID: ", kREALEncodingASCII);
}

REALstring _GetCPUName() { return NameOfProcessor("Unknown CPU ID: ", kREALEncodingMacRoman); }
