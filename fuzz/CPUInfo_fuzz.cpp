// Any text as /proc/cpuinfo: never a crash; a stanza is a part of the text that starts at a
// "processor" line; a clock is never 0; a type code only for a processor the table names, and
// only from a version register the text shows.
#include <set>

#include "fuzz/FuzzInput.h"
#include "macos/sources/live/ProcessorFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::live;
    static const std::set<macos::UInt32> kCodes = {0x101, 0x103, 0x104, 0x106, 0x107, 0x108,
                                                   0x109, 0x10A, 0x10C, 0x110, 0x111, 0x112,
                                                   0x113, 0x120, 0x139, 0x13C, 0x144};
    std::string_view text = fuzz::Text(data, size);
    for (std::optional<unsigned> cpu :
         {std::optional<unsigned>(), std::optional<unsigned>(0u), std::optional<unsigned>(1u)}) {
        std::string_view stanza = CPUInfoStanza(text, cpu);
        if (stanza.empty()) continue;
        fuzz::Require(stanza.data() >= text.data() &&
                          stanza.data() + stanza.size() <= text.data() + text.size(),
                      "a stanza is a part of the text");
        fuzz::Require(stanza.find("processor") != std::string_view::npos,
                      "a stanza has its processor line");
        if (auto hertz = CPUInfoClockHertz(stanza)) fuzz::Require(*hertz > 0, "a clock is not 0");
        if (auto pvr = CPUInfoPVR(stanza)) {
            fuzz::Require(stanza.find("(pvr ") != std::string_view::npos,
                          "a version register needs its pvr text");
            if (auto code = PowerPCTypeCode(*pvr))
                fuzz::Require(kCodes.count(*code) == 1,
                              "a type code is one of the PowerPC models'");
        }
    }
    return 0;
}
