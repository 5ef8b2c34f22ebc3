// Any text as a DMI file and as a device-tree property: never a crash; an identifier is the
// text's own, trimmed and never empty; a UUID keeps its length and has no lower-case letter; a
// device-tree text is what comes before the first NUL.
#include <algorithm>
#include <string>

#include "fuzz/FuzzInput.h"
#include "macos/sources/live/HardwareFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::live;
    std::string_view text = fuzz::Text(data, size);
    if (auto identifier = FirmwareIdentifier(text)) {
        fuzz::Require(!identifier->empty(), "an identifier is never empty");
        fuzz::Require(!fuzz::IsSpaceOrLineEnd(identifier->front()) &&
                          !fuzz::IsSpaceOrLineEnd(identifier->back()),
                      "an identifier is trimmed");
        fuzz::Require(text.find(*identifier) != std::string_view::npos,
                      "an identifier is the text's");
    }
    std::string uuid = PlatformUUID(text);
    fuzz::Require(uuid.size() == text.size(), "a UUID keeps its length");
    fuzz::Require(
        std::none_of(uuid.begin(), uuid.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
        "a UUID has no lower-case letter");
    if (auto property = DeviceTreeText(text)) {
        fuzz::Require(!property->empty() && property->find('\0') == std::string::npos,
                      "a device-tree text is not empty and holds no NUL");
        fuzz::Require(text.substr(0, property->size()) == *property,
                      "a device-tree text begins the bytes");
    }
    return 0;
}
