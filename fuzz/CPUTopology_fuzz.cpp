// Any text as a CPU list ("online") and, cut at its NUL bytes, as a processor's
// physical_package_id and core_id: never a crash; a list is ascending without repeats and within
// the kernel's limit; distinct cores are never more than the processors.
#include "fuzz/FuzzInput.h"
#include "macos/live/ProcessorFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::live;
    std::string_view text = fuzz::Text(data, size);
    if (auto cpus = ParseCPUList(text)) {
        for (size_t i = 0; i < cpus->size(); ++i) {
            fuzz::Require((*cpus)[i] < (1u << 16), "a processor number within the kernel's limit");
            fuzz::Require(i == 0 || (*cpus)[i - 1] < (*cpus)[i], "ascending, without repeats");
        }
    }
    // Pairs of package and core texts, one pair per two parts.
    std::vector<CoreIdentity> cores;
    auto parts = fuzz::Parts(text, 8);
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (auto core = ParseCoreIdentity(parts[i], parts[i + 1])) cores.push_back(*core);
    uint32_t distinct = DistinctCores(cores);
    fuzz::Require(distinct <= cores.size() && (cores.empty() || distinct >= 1),
                  "distinct cores are at least one and at most the processors");
    return 0;
}
