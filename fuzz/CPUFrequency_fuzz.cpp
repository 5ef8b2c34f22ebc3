// Any text as cpufreq files, cut at its NUL bytes into the highest, lowest and current frequency:
// never a crash; a frequency is never 0; every clock figure is positive and agrees with the
// frequency it comes from.
#include "fuzz/FuzzInput.h"
#include "macos/sources/live/ProcessorFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::live;
    auto parts = fuzz::Parts(fuzz::Text(data, size), 3);
    std::optional<uint64_t> kilohertz[3];
    for (int i = 0; i < 3; ++i) {
        kilohertz[i] = ParseKilohertz(parts[i]);
        fuzz::Require(!kilohertz[i] || *kilohertz[i] != 0, "a frequency is never 0");
    }
    ClockFacts facts = ClocksFromKilohertz(kilohertz[0], kilohertz[1], kilohertz[2]);
    if (facts.processor.hertz)
        fuzz::Require(kilohertz[0] && uint64_t(*facts.processor.hertz) == *kilohertz[0] * 1000,
                      "the hertz figure is the highest frequency exactly");
    for (const auto& mhz : {facts.currentMHz, facts.maximumMHz, facts.minimumMHz})
        fuzz::Require(!mhz || *mhz > 0, "a megahertz figure is positive");
    fuzz::Require(!facts.processor.megahertz || *facts.processor.megahertz > 0,
                  "the processor clock is positive");
    if (facts.maximumMHz)
        fuzz::Require(facts.processor.megahertz == macos::SInt32(*facts.maximumMHz),
                      "the highest speed and the processor clock agree");
    fuzz::Require(facts == ClocksFromKilohertz(kilohertz[0], kilohertz[1], kilohertz[2]),
                  "the same frequencies, the same facts");
    return 0;
}
