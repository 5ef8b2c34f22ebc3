// Relies on the UTF-8 view of frame/StringViews.h and the system log of the Mac OS services.
#include "frame/DebugLog.h"

#include <cstdio>

#include "frame/StringViews.h"
#include "macos/interfaces/libSystem/SystemLog.h"

void DebugLog(REALstring string) {
    rbText text(string);
    const char* utf8 = text.GetUTF8();
    macos::NSLog(macos::CFSTR("%s\n"), utf8);
    std::fprintf(stderr, "%s\n", utf8);
    std::fflush(stderr);
}
