// Installed memory is what the kernel reports as online memory blocks; where it has no block
// list, the total it manages stands in. A size that does not fit a 32-bit Gestalt answer is a
// failed query, never a wrapped value.
#include "macos/live/LiveMemory.h"

#include <unistd.h>

#include "macos/live/LinuxFiles.h"
#include "macos/live/MemoryFacts.h"

namespace macos::live {
namespace {

const std::string kMemoryBlocks = "/sys/devices/system/memory";

std::optional<uint64_t> InstalledBytes(std::optional<uint64_t> memTotal) {
    auto blockSizeText = ReadTextFile(kMemoryBlocks + "/block_size_bytes");
    auto blockSize = blockSizeText ? MemoryBlockSize(*blockSizeText) : std::nullopt;
    if (blockSize) {
        uint64_t online = 0;
        for (const auto& name : ListDirectory(kMemoryBlocks)) {
            if (name.rfind("memory", 0) != 0) continue;
            auto state = ReadTextFile(kMemoryBlocks + "/" + name + "/state");
            if (state && MemoryBlockOnline(*state)) ++online;
        }
        if (online > 0) return online * *blockSize;
    }
    return memTotal;
}

void AddIfFits(Machine& machine, OSType selector, std::optional<uint64_t> value) {
    if (value && *value <= UINT32_MAX) machine.gestalt[selector] = {SInt32(UInt32(*value)), noErr};
}

}  // namespace

void AddMemoryFacts(Machine& machine) {
    auto meminfo = ReadTextFile("/proc/meminfo");
    auto memTotal = meminfo ? MeminfoBytes(*meminfo, "MemTotal") : std::nullopt;
    auto installed = InstalledBytes(memTotal);
    if (installed) AddIfFits(machine, FourCharCode("ramm"), *installed / (1024 * 1024));
    AddIfFits(machine, FourCharCode("ram "), installed);
    AddIfFits(machine, FourCharCode("lram"), memTotal);

    long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize > 0 && uint64_t(pageSize) <= UINT32_MAX) machine.pageSize = UInt32(pageSize);
    auto memFree = meminfo ? MeminfoBytes(*meminfo, "MemFree") : std::nullopt;
    if (memFree && pageSize > 0 && *memFree / uint64_t(pageSize) <= UINT32_MAX)
        machine.freePages = UInt32(*memFree / uint64_t(pageSize));
}

}  // namespace macos::live
