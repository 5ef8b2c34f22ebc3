// Each call asks afresh and keeps nothing. The fragment-program test makes a context current on
// the calling thread only for the length of the call: the context that was current before
// (null included) is current again when it returns, and what it made is destroyed.
#include "sysinfo/Display.h"

#include "frame/StringBuild.h"
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"
#include "macos/interfaces/CoreGraphics/CoreGraphics.h"
#include "macos/interfaces/Carbon/Fonts.h"
#include "macos/interfaces/IOKit/IOKit.h"
#include "macos/interfaces/OpenGL/OpenGL.h"

using namespace macos;

int64_t MacVRAMSizeTQX() {
    CGDirectDisplayID displays[32];
    CGDisplayCount count = 0;
    // The result code is not examined; the count decides, and it is preset.
    CGGetActiveDisplayList(32, displays, &count);
    int64_t size = 0;
    for (CGDisplayCount i = 0; i < count && i < 32; ++i) {
        io_service_t port = CGDisplayIOServicePort(displays[i]);  // the system's, not released
        // A display without a registry entry has no memory size to read: it is skipped, and no
        // null port is handed to the registry.
        if (port == MACH_PORT_NULL) continue;
        CFTypeRef property =
            IORegistryEntryCreateCFProperty(port, CFSTR("IOFBMemorySize"), kCFAllocatorDefault, 0);
        if (!property) continue;
        // The last display whose property is a number decides; a value of another kind is
        // skipped, and released all the same.
        if (CFGetTypeID(property) == CFNumberGetTypeID()) {
            SInt64 value = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(property), kCFNumberSInt64Type, &value);
            size = value;
        }
        CFRelease(property);
    }
    return size;
}

bool MacHasHardwareAcceleratedCoreImageTQX() {
    CGDirectDisplayID mainDisplay = CGMainDisplayID();
    CGLPixelFormatAttribute attributes[3] = {
        kCGLPFADisplayMask, CGLPixelFormatAttribute(CGDisplayIDToOpenGLDisplayMask(mainDisplay)),
        0};
    CGLContextObj previous = CGLGetCurrentContext();
    // The result codes are not examined: the objects decide, and each is preset so it is read
    // only as the call left it.
    CGLPixelFormatObj pixelFormat = nullptr;
    GLint virtualScreens = 0;
    CGLChoosePixelFormat(attributes, &pixelFormat, &virtualScreens);
    CGLContextObj context = nullptr;
    bool answer = false;
    if (pixelFormat) {
        CGLCreateContext(pixelFormat, nullptr, &context);
        CGLDestroyPixelFormat(pixelFormat);
        CGLSetCurrentContext(context);
        if (context) {
            const GLubyte* extensions = glGetString(GL_EXTENSIONS);
            answer = extensions &&
                     gluCheckExtension(reinterpret_cast<const GLubyte*>("GL_ARB_fragment_program"),
                                       extensions) != 0;
        }
    }
    if (context) CGLDestroyContext(context);
    CGLSetCurrentContext(previous);
    return answer;
}

REALstring GetSystemFont() {
    Str255 name = {0};
    GetFontName(GetSysFont(), name);
    return REALBuildUnicodeString(name + 1, int64_t(name[0]), kREALEncodingMacRoman);
}
