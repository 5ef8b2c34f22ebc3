// Any bytes as a block device's sysfs serial, its VPD page 0x80, its "dev" file and its name:
// never a crash; a serial is never empty and is the device's own bytes.
#include <string>

#include "fuzz/FuzzInput.h"
#include "macos/sources/live/HardwareFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::live;
    std::string_view text = fuzz::Text(data, size);
    if (auto serial = SysfsSerial(text)) {
        fuzz::Require(!serial->empty(), "a serial is never empty");
        fuzz::Require(text.substr(0, serial->size()) == *serial &&
                          (serial->size() == text.size() ||
                           (serial->size() + 1 == text.size() && text.back() == '\n')),
                      "a sysfs serial is the text, less one line break at the end");
    }
    if (auto serial = UnitSerialNumber(text)) {
        fuzz::Require(!serial->empty() && serial->find('\0') == std::string::npos,
                      "a unit serial is not empty and holds no NUL");
        size_t length = size_t(data[2]) << 8 | data[3];
        fuzz::Require(serial->size() <= length && text.substr(4, serial->size()) == *serial,
                      "a unit serial is the page's text, within its length");
    }
    DeviceNumber(text);
    IsVirtualBlockDevice(text);
    return 0;
}
