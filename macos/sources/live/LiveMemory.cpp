// Installed memory is what the kernel reports as online memory blocks; where it has no block
// list, the total it manages stands in. A size that does not fit a 32-bit Gestalt answer, or
// that overflows on the way, is a failed query, never a wrapped value. On this machine the totals
// come from sysinfo(2), which costs far less than reading /proc/meminfo; below another root (and
// in a 32-bit process), from /proc/meminfo.
#include "macos/sources/live/LiveMemory.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include "macos/sources/live/MemoryFacts.h"

namespace macos::live {
namespace {

const std::string kMemoryBlocks = "/sys/devices/system/memory";
// Memory blocks counted at most: 128 TiB in the smallest blocks (128 MiB), far above any machine's
// count, and a bound on the files a dump can make one query read.
constexpr size_t kMostMemoryBlocks = size_t(1) << 20;

struct Totals {
    std::optional<uint64_t> total, free;
};

std::optional<uint64_t> Scaled(unsigned long count, unsigned int unit) {
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(uint64_t(count), uint64_t(unit ? unit : 1), &bytes))
        return std::nullopt;
    return bytes;
}

// A kernel scales sysinfo's counters to fit a 32-bit unsigned long, but an emulator of a 32-bit
// system may hand over a 64-bit kernel's counters cut to 32 bits; where the counters are 32 bits
// wide, /proc/meminfo is the one source that cannot wrap.
constexpr bool kCountersAreWide = sizeof(unsigned long) >= 8;

Totals ReadTotals(const LiveFiles& files) {
    Totals totals;
    if (files.IsThisMachine() && kCountersAreWide) {
        struct sysinfo info {};
        if (sysinfo(&info) != 0) return totals;
        totals.total = Scaled(info.totalram, info.mem_unit);
        totals.free = Scaled(info.freeram, info.mem_unit);
        return totals;
    }
    if (auto meminfo = files.Read("/proc/meminfo")) {
        totals.total = MeminfoBytes(*meminfo, "MemTotal");
        totals.free = MeminfoBytes(*meminfo, "MemFree");
    }
    return totals;
}

// The bytes of the online memory blocks; absent when the kernel has no block list (or none is
// online), so the total stands in; `failed` when they cannot all be counted (more names than
// kMostMemoryBlocks, or a list that cannot be read to its end) or their size does not fit 64
// bits, for a partial sum is never an answer.
std::optional<uint64_t> OnlineBlockBytes(const LiveFiles& files, bool& failed) {
    failed = false;
    auto blockSizeText = files.Read(kMemoryBlocks + "/block_size_bytes");
    auto blockSize = blockSizeText ? MemoryBlockSize(*blockSizeText) : std::nullopt;
    if (!blockSize) return std::nullopt;
    uint64_t online = 0;
    bool listed = files.EachName(kMemoryBlocks, kMostMemoryBlocks, [&](std::string_view name) {
        if (name.substr(0, 6) != "memory") return true;
        auto state = files.Read(kMemoryBlocks + "/" + std::string(name) + "/state");
        if (state && MemoryBlockOnline(*state)) ++online;
        return true;
    });
    failed = !listed;
    uint64_t bytes = 0;
    if (failed || online == 0) return std::nullopt;
    failed = __builtin_mul_overflow(online, *blockSize, &bytes);
    if (failed) return std::nullopt;
    return bytes;
}

// The installed bytes, and whether the memory blocks gave them (else the total stood in).
std::optional<uint64_t> InstalledBytes(const LiveFiles& files, std::optional<uint64_t> total,
                                       InstalledMemoryCache& cache, bool& fromBlocks) {
    std::lock_guard<std::mutex> hold(cache.lock);
    if (!cache.filled || cache.witness != total) {
        bool failed = false;
        auto blocks = OnlineBlockBytes(files, failed);
        cache.installed = blocks ? blocks : failed ? std::nullopt : total;
        cache.fromBlocks = blocks.has_value();
        cache.witness = total;
        cache.filled = true;
    }
    fromBlocks = cache.fromBlocks;
    return cache.installed;
}

// A size of 0 (a dump's "MemTotal: 0 kB", or less than a MiB for "ramm") is no answer.
void AddIfFits(Machine& machine, OSType selector, std::optional<uint64_t> value) {
    if (value && *value > 0 && *value <= UINT32_MAX)
        machine.gestalt[selector] = {SInt32(UInt32(*value)), noErr};
}

std::optional<uint64_t> PageSize(const LiveFiles& files) {
    if (!files.IsThisMachine()) return std::nullopt;  // a dump does not say
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || uint64_t(pageSize) > UINT32_MAX) return std::nullopt;
    return uint64_t(pageSize);
}

}  // namespace

void AddMemoryFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                    InstalledMemoryCache& cache, FactOrigins* origins) {
    bool needTotals = Includes(wanted, Facts::InstalledMemory | Facts::LogicalMemory |
                                           Facts::FreePages);
    Totals totals = needTotals ? ReadTotals(files) : Totals{};
    bool fromBlocks = false;
    if (Includes(wanted, Facts::InstalledMemory)) {
        auto installed = InstalledBytes(files, totals.total, cache, fromBlocks);
        if (installed) AddIfFits(machine, FourCharCode("ramm"), *installed / (1024 * 1024));
        AddIfFits(machine, FourCharCode("ram "), installed);
    }
    if (Includes(wanted, Facts::LogicalMemory)) AddIfFits(machine, FourCharCode("lram"), totals.total);
    // The totals (free memory among them) come from sysinfo on this machine, else from meminfo;
    // the installed memory from the memory blocks where they gave it, else from the total.
    bool fromKernel = files.IsThisMachine() && kCountersAreWide;
    Origin total;
    if (origins) {
        total = fromKernel ? origins->Live(OriginKind::KernelCall, "sysinfo")
                           : origins->Live(OriginKind::LiveFile, "/proc/meminfo");
        if (machine.gestalt.count(FourCharCode("lram"))) origins->gestalt[FourCharCode("lram")] = total;
        for (OSType selector : {FourCharCode("ramm"), FourCharCode("ram ")})
            if (machine.gestalt.count(selector))
                origins->gestalt[selector] =
                    fromBlocks ? origins->Live(OriginKind::LiveFile, kMemoryBlocks) : total;
    }

    if (!Includes(wanted, Facts::PageSize | Facts::FreePages)) return;
    auto pageSize = PageSize(files);
    if (Includes(wanted, Facts::PageSize) && pageSize) machine.pageSize = UInt32(*pageSize);
    if (Includes(wanted, Facts::FreePages) && totals.free && pageSize &&
        *totals.free / *pageSize <= UINT32_MAX)
        machine.freePages = UInt32(*totals.free / *pageSize);
    if (origins && machine.pageSize)
        origins->Of(SingleFact::PageSize) = origins->Live(OriginKind::KernelCall, "sysconf");
    if (origins && machine.freePages) origins->Of(SingleFact::FreePages) = total;
}

}  // namespace macos::live
