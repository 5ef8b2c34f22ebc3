// Any text as /proc/cpuinfo: never a crash, and a type code only for a processor the table names.
#include <set>

#include "fuzz/FuzzInput.h"
#include "macos/live/ProcessorFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::set<macos::UInt32> kCodes = {0x101, 0x103, 0x104, 0x106, 0x107, 0x108,
                                                   0x109, 0x10A, 0x10C, 0x110, 0x111, 0x112,
                                                   0x113, 0x120, 0x139, 0x13C, 0x144};
    std::string_view text = fuzz::Text(data, size);
    if (auto code = macos::live::PowerPCTypeCode(text)) {
        fuzz::Require(kCodes.count(*code) == 1, "a type code is one of the PowerPC models'");
        fuzz::Require(text.find("cpu") != std::string_view::npos, "a type code needs a cpu line");
    }
    return 0;
}
