// The memory facts of the live machine: installed and logical size, page size, free pages.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>

#include "macos/model/Machine.h"
#include "macos/sources/live/LiveFiles.h"

namespace macos::live {

// The installed memory is kept between calls while the total the kernel manages, read on every
// call, stays the same: memory is added or removed only with a change of that total.
struct InstalledMemoryCache {
    std::mutex lock;
    bool filled = false;
    std::optional<uint64_t> witness;    // the total it was read at
    std::optional<uint64_t> installed;  // what was read
    bool fromBlocks = false;            // the memory blocks gave it, not the total standing in
};

void AddMemoryFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                    InstalledMemoryCache& cache,
                    FactOrigins* origins = nullptr);

}  // namespace macos::live
