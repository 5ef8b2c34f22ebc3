// Any bytes as an XML property list: never a crash or an overread, and a list that parses becomes
// Core Foundation objects that all go away with the top one. Read as an array as far as it is
// whole, the same bytes give a prefix of the whole parse's items, all of them exactly where the
// whole parse accepts an array.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "macos/interfaces/CoreFoundation/CoreFoundation.h"
#include "macos/plist/PropertyListXML.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property list: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos;
    CFDataRef xml = CFDataCreate(kCFAllocatorDefault, data, CFIndex(size));
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorSystemDefault, xml,
                                                             kCFPropertyListImmutable, nullptr);
    if (list) CFRelease(list);
    CFRelease(xml);
    Check(LiveCFObjects().empty() && TakeCFMisuses().empty(),
          "Core Foundation objects left alive or misused");

    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto whole = plist::ParseXMLPropertyList(text);
    auto prefix = plist::ParseXMLPropertyListArrayPrefix(text);
    const bool wholeArray = whole && whole->kind() == plist::Node::Kind::Array;
    Check(!wholeArray || (prefix && prefix->whole), "a whole array read as cut");
    if (!prefix) return 0;
    Check(prefix->whole == wholeArray, "a cut array read as whole");
    Check(prefix->whole == (prefix->stopLine == 0), "a stop line that disagrees with the read");
    if (wholeArray)
        Check(prefix->items.size() == whole->items().size(), "items lost from a whole array");
    return 0;
}
