#include "macos/interfaces/CoreGraphics/CoreGraphics.h"

#include <string>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

CGError CGGetActiveDisplayList(CGDisplayCount maxDisplays, CGDirectDisplayID* displays,
                               CGDisplayCount* count) {
    RecordCall([&] { return "CGGetActiveDisplayList(" + std::to_string(maxDisplays) + ")"; });
    if (!count || (maxDisplays && !displays)) return kCGErrorIllegalArgument;
    if (FailsOnRequest("CGGetActiveDisplayList")) return kCGErrorFailure;
    auto machine = CurrentMachine(Facts::Displays);
    CGDisplayCount written = 0;
    for (const Display& display : machine->displays) {
        if (written == maxDisplays) break;
        displays[written++] = display.id;
    }
    *count = written;
    return kCGErrorSuccess;
}

CGDirectDisplayID CGMainDisplayID() {
    RecordCall("CGMainDisplayID()");
    return CurrentMachine(Facts::Displays)->mainDisplay;
}

CGOpenGLDisplayMask CGDisplayIDToOpenGLDisplayMask(CGDirectDisplayID display) {
    RecordCall([&] { return "CGDisplayIDToOpenGLDisplayMask(" + std::to_string(display) + ")"; });
    auto machine = CurrentMachine(Facts::Displays);
    for (const Display& active : machine->displays)
        if (active.id == display) return active.openGLMask;
    return 0;
}

io_service_t CGDisplayIOServicePort(CGDirectDisplayID display) {
    RecordCall([&] { return "CGDisplayIOServicePort(" + std::to_string(display) + ")"; });
    if (FailsOnRequest("CGDisplayIOServicePort")) return MACH_PORT_NULL;
    auto machine = CurrentMachine(Facts::Displays);
    for (const Display& active : machine->displays)
        if (active.id == display) return BorrowedServicePort(machine, active.registryEntry);
    return MACH_PORT_NULL;
}

}  // namespace macos
