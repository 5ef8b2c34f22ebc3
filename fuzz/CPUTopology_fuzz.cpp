// Any text as a CPU list ("online") and, cut at its NUL bytes, as processors' thread lists and
// ids: never a crash; a list is ascending without repeats and within the kernel's limit; cores
// are at least one and at most the processors, however they are named.
#include "fuzz/FuzzInput.h"
#include "macos/sources/live/ProcessorFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::live;
    std::string_view text = fuzz::Text(data, size);
    if (auto cpus = ParseCPUList(text)) {
        for (size_t i = 0; i < cpus->size(); ++i) {
            fuzz::Require((*cpus)[i] < (1u << 16), "a processor number within the kernel's limit");
            fuzz::Require(i == 0 || (*cpus)[i - 1] < (*cpus)[i], "ascending, without repeats");
        }
    }
    // Four processors, each of a thread list and three ids (package, cluster, core).
    auto parts = fuzz::Parts(text, 16);
    std::vector<CoreTopologyText> processors;
    for (unsigned cpu = 0; cpu < 4; ++cpu) {
        CoreTopologyText processor;
        processor.cpu = cpu;
        processor.threads = std::string(parts[cpu * 4]);
        processor.package = std::string(parts[cpu * 4 + 1]);
        processor.cluster = std::string(parts[cpu * 4 + 2]);
        processor.core = std::string(parts[cpu * 4 + 3]);
        processors.push_back(processor);
    }
    for (auto cores : {CoresByThreads(processors), CoresByIds(processors)})
        if (cores) fuzz::Require(*cores >= 1 && *cores <= 4, "between one core and the processors");
    return 0;
}
