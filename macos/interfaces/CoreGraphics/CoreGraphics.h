// Core Graphics display services: the active displays, the main display and its OpenGL mask.
#pragma once
#include "macos/interfaces/IOKit/IOKit.h"
#include "macos/types/MacTypes.h"

namespace macos {

typedef UInt32 CGDirectDisplayID;
typedef UInt32 CGDisplayCount;
typedef SInt32 CGError;
typedef UInt32 CGOpenGLDisplayMask;
constexpr CGError kCGErrorSuccess = 0;
constexpr CGError kCGErrorFailure = 1000;
constexpr CGError kCGErrorIllegalArgument = 1001;

// Writes up to maxDisplays identifiers and their count; more displays may be active.
CGError CGGetActiveDisplayList(CGDisplayCount maxDisplays, CGDirectDisplayID* displays,
                               CGDisplayCount* count);
CGDirectDisplayID CGMainDisplayID();
// 0 for a display that is not active.
CGOpenGLDisplayMask CGDisplayIDToOpenGLDisplayMask(CGDirectDisplayID display);
// The display's registry entry; the system keeps it, the caller does not release it.
// MACH_PORT_NULL for a display that is not active.
io_service_t CGDisplayIOServicePort(CGDirectDisplayID display);

}  // namespace macos
