// The logical count is the kernel's online processors; the physical count the distinct cores
// their topology names. Clocks come from cpufreq where the kernel has it; without it, and for the
// bus clock, which Linux does not report, the queries fail.
#include "macos/live/LiveProcessor.h"

#include <unistd.h>

#include <limits>
#include <string>
#include <vector>

#include "macos/live/ProcessorFacts.h"

namespace macos::live {
namespace {

const std::string kCPUs = "/sys/devices/system/cpu";

// An empty list counts as unknown, so no caller sees a count of zero online processors.
std::optional<std::vector<unsigned>> OnlineCPUs(const std::optional<std::string>& text) {
    auto online = text ? ParseCPUList(*text) : std::nullopt;
    if (online && online->empty()) return std::nullopt;
    return online;
}

std::optional<uint32_t> LogicalCount(const LiveFiles& files,
                                     const std::optional<std::vector<unsigned>>& online) {
    if (online) return uint32_t(online->size());
    // sysconf speaks of the machine this process runs on, so it may stand in only when the files
    // describe that machine too.
    if (!files.IsThisMachine()) return std::nullopt;
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count > 0 && count <= std::numeric_limits<SInt32>::max()) return uint32_t(count);
    return std::nullopt;
}

// Every online processor must say which core it is; one that does not leaves the count unknown.
std::optional<uint32_t> PhysicalCount(const LiveFiles& files,
                                      const std::optional<std::vector<unsigned>>& online) {
    if (!online) return std::nullopt;
    std::vector<CoreIdentity> cores;
    for (unsigned cpu : *online) {
        // Core ids can repeat from one package to the next, so a core is identified by both
        // numbers: processors with (0, 0), (0, 0), (1, 0) and (1, 0) are two cores.
        std::string topology = kCPUs + "/cpu" + std::to_string(cpu) + "/topology/";
        auto package = files.Read(topology + "physical_package_id");
        auto core = files.Read(topology + "core_id");
        auto identity = package && core ? ParseCoreIdentity(*package, *core) : std::nullopt;
        if (!identity) return std::nullopt;
        cores.push_back(*identity);
    }
    return DistinctCores(cores);
}

// Keeps the physical count between calls, with the raw online text as its witness. When "0-3"
// turns into "0-2" the topology is read again; while the text stays the same, the stored answer is
// returned, even if that answer is unknown.
std::optional<uint32_t> CachedPhysicalCount(const LiveFiles& files,
                                            const std::optional<std::string>& onlineText,
                                            CoreCountCache& cache) {
    // Held during the file reads as well, so callers arriving together wait for one count instead
    // of each reading the topology.
    std::lock_guard<std::mutex> hold(cache.lock);
    // The filled flag is needed because an unreadable list is itself a possible witness and must
    // not match a cache that was never filled.
    if (!cache.filled || cache.witness != onlineText) {
        cache.cores = PhysicalCount(files, OnlineCPUs(onlineText));
        cache.witness = onlineText;
        cache.filled = true;
    }
    return cache.cores;
}

std::optional<uint64_t> Kilohertz(const LiveFiles& files, const std::string& file) {
    auto text = files.Read(file);
    return text ? ParseKilohertz(*text) : std::nullopt;
}

// The clocks of the first online processor that has cpufreq.
ClockFacts Clocks(const LiveFiles& files, const std::optional<std::vector<unsigned>>& online) {
    // Without an online list only processor 0 is tried.
    for (unsigned cpu : online.value_or(std::vector<unsigned>{0})) {
        std::string cpufreq = kCPUs + "/cpu" + std::to_string(cpu) + "/cpufreq/";
        auto maximum = Kilohertz(files, cpufreq + "cpuinfo_max_freq");
        // The maximum decides whether a processor is used; a missing minimum or current clock does
        // not send the search on to the next one.
        if (!maximum) continue;
        auto current = Kilohertz(files, cpufreq + "scaling_cur_freq");
        // A fallback only, since Linux commonly lets just root read cpuinfo_cur_freq.
        if (!current) current = Kilohertz(files, cpufreq + "cpuinfo_cur_freq");
        return ClocksFromKilohertz(maximum, Kilohertz(files, cpufreq + "cpuinfo_min_freq"),
                                   current);
    }
    return {};
}

}  // namespace

void AddProcessorFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                       CoreCountCache& cache) {
    // Leaves before any file is read when the request includes no processor fact.
    if (!Includes(wanted, Facts::ProcessorCount | Facts::PhysicalCores | Facts::Clocks |
                              Facts::ProcessorType))
        return;
    // Read once for all the facts below: the parsed list serves the counts and clocks, the raw
    // text the cache, so they agree on which processors are online.
    auto onlineText = files.Read(kCPUs + "/online");
    auto online = OnlineCPUs(onlineText);
    // The one count goes to both sysctl names and to mpProcessors, which must stay equal.
    if (Includes(wanted, Facts::ProcessorCount))
        if (auto logical = LogicalCount(files, online)) {
            machine.sysctlIntegers["hw.ncpu"] = SInt32(*logical);
            machine.sysctlIntegers["hw.logicalcpu"] = SInt32(*logical);
            machine.mpProcessors = *logical;
        }
    if (Includes(wanted, Facts::PhysicalCores))
        if (auto physical = CachedPhysicalCount(files, onlineText, cache))
            machine.sysctlIntegers["hw.physicalcpu"] = SInt32(*physical);

    if (Includes(wanted, Facts::Clocks)) {
        ClockFacts clocks = Clocks(files, online);
        if (clocks.megahertz) machine.gestalt[FourCharCode("mclk")] = {*clocks.megahertz, noErr};
        // The answer is a signed 32-bit word, so a clock of 3000000000 Hz is stored with the same
        // bits as -1294967296, to be read back as unsigned.
        if (clocks.hertz) machine.gestalt[FourCharCode("pclk")] = {SInt32(*clocks.hertz), noErr};
        machine.currentProcessorMHz = clocks.currentMHz;
        machine.maximumProcessorMHz = clocks.maximumMHz;
        machine.minimumProcessorMHz = clocks.minimumMHz;
    }

    if (Includes(wanted, Facts::ProcessorType)) {
        auto cpuinfo = files.Read("/proc/cpuinfo", kCPUInfoLimit);
        if (auto code = cpuinfo ? PowerPCTypeCode(*cpuinfo) : std::nullopt)
            machine.gestalt[FourCharCode("cput")] = {SInt32(*code), noErr};
    }
}

}  // namespace macos::live
