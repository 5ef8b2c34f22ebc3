// The logical count is the kernel's online processors; the physical count the distinct cores
// their topology names. Clocks come from cpufreq where the kernel has it; without it, and for the
// bus clock, which Linux does not report, the queries fail.
#include "macos/live/LiveProcessor.h"

#include <unistd.h>

#include <limits>
#include <string>

#include "macos/live/LinuxFiles.h"
#include "macos/live/ProcessorFacts.h"

namespace macos::live {
namespace {

const std::string kCPUs = "/sys/devices/system/cpu";

std::optional<std::vector<unsigned>> OnlineCPUs() {
    auto text = ReadTextFile(kCPUs + "/online");
    auto online = text ? ParseCPUList(*text) : std::nullopt;
    if (online && online->empty()) return std::nullopt;
    return online;
}

std::optional<uint32_t> LogicalCount(const std::optional<std::vector<unsigned>>& online) {
    if (online) return uint32_t(online->size());
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count > 0 && count <= std::numeric_limits<SInt32>::max()) return uint32_t(count);
    return std::nullopt;
}

// Every online processor must say which core it is; one that does not leaves the count unknown.
std::optional<uint32_t> PhysicalCount(const std::optional<std::vector<unsigned>>& online) {
    if (!online) return std::nullopt;
    std::vector<CoreIdentity> cores;
    for (unsigned cpu : *online) {
        std::string topology = kCPUs + "/cpu" + std::to_string(cpu) + "/topology/";
        auto package = ReadTextFile(topology + "physical_package_id");
        auto core = ReadTextFile(topology + "core_id");
        auto identity = package && core ? ParseCoreIdentity(*package, *core) : std::nullopt;
        if (!identity) return std::nullopt;
        cores.push_back(*identity);
    }
    return DistinctCores(cores);
}

std::optional<uint64_t> Kilohertz(const std::string& file) {
    auto text = ReadTextFile(file);
    return text ? ParseKilohertz(*text) : std::nullopt;
}

// The clocks of the first online processor that has cpufreq.
ClockFacts Clocks(const std::optional<std::vector<unsigned>>& online) {
    for (unsigned cpu : online.value_or(std::vector<unsigned>{0})) {
        std::string cpufreq = kCPUs + "/cpu" + std::to_string(cpu) + "/cpufreq/";
        auto maximum = Kilohertz(cpufreq + "cpuinfo_max_freq");
        if (!maximum) continue;
        auto current = Kilohertz(cpufreq + "scaling_cur_freq");
        if (!current) current = Kilohertz(cpufreq + "cpuinfo_cur_freq");
        return ClocksFromKilohertz(maximum, Kilohertz(cpufreq + "cpuinfo_min_freq"), current);
    }
    return {};
}

}  // namespace

void AddProcessorFacts(Machine& machine) {
    auto online = OnlineCPUs();
    if (auto logical = LogicalCount(online)) {
        machine.sysctlIntegers["hw.ncpu"] = SInt32(*logical);
        machine.sysctlIntegers["hw.logicalcpu"] = SInt32(*logical);
        machine.mpProcessors = *logical;
    }
    if (auto physical = PhysicalCount(online))
        machine.sysctlIntegers["hw.physicalcpu"] = SInt32(*physical);

    ClockFacts clocks = Clocks(online);
    if (clocks.megahertz) machine.gestalt[FourCharCode("mclk")] = {*clocks.megahertz, noErr};
    if (clocks.hertz) machine.gestalt[FourCharCode("pclk")] = {SInt32(*clocks.hertz), noErr};
    machine.currentProcessorMHz = clocks.currentMHz;
    machine.maximumProcessorMHz = clocks.maximumMHz;
    machine.minimumProcessorMHz = clocks.minimumMHz;

    auto cpuinfo = ReadTextFile("/proc/cpuinfo");
    if (auto code = cpuinfo ? PowerPCTypeCode(*cpuinfo) : std::nullopt)
        machine.gestalt[FourCharCode("cput")] = {SInt32(*code), noErr};
}

}  // namespace macos::live
