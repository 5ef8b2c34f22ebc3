// Any bytes as an XML property list: never a crash or an overread, and a list that parses becomes
// Core Foundation objects that all go away with the top one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "macos/CoreFoundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos;
    CFDataRef xml = CFDataCreate(kCFAllocatorDefault, data, CFIndex(size));
    CFPropertyListRef list =
        CFPropertyListCreateFromXMLData(kCFAllocatorSystemDefault, xml, kCFPropertyListImmutable, nullptr);
    if (list) CFRelease(list);
    CFRelease(xml);
    if (!LiveCFObjects().empty() || !TakeCFMisuses().empty()) {
        std::fprintf(stderr, "Core Foundation objects left alive or misused\n");
        std::abort();
    }
    return 0;
}
