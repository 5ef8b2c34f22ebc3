// The processor facts of the live machine: counts, clocks and, on PowerPC, the type code.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "macos/model/Machine.h"
#include "macos/sources/live/LiveFiles.h"

namespace macos::live {

// The count of physical cores is kept between calls while the list of online processors, read on
// every call, stays the same: a core comes or goes only with a processor going on- or offline.
struct CoreCountCache {
    std::mutex lock;
    bool filled = false;
    std::optional<std::string> witness;  // the online list it was read at
    std::optional<uint32_t> cores;       // what was read
};

void AddProcessorFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                       CoreCountCache& cache,
                       FactOrigins* origins = nullptr);

}  // namespace macos::live
