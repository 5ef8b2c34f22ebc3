// The logical count is the kernel's online processors; the physical count the distinct cores
// their topology names. The processor clock is cpufreq's highest frequency where the kernel has
// cpufreq, else the clock /proc/cpuinfo gives for the first online processor, else the device
// tree's; the bus clock only the device tree gives (PowerPC). The type code is that of a PowerPC
// processor's version register, shown in /proc/cpuinfo or held in the device tree.
#include "macos/sources/live/LiveProcessor.h"

#include <unistd.h>

#include <limits>
#include <string>
#include <vector>

#include "macos/sources/live/ProcessorFacts.h"

namespace macos::live {
namespace {

const std::string kCPUs = "/sys/devices/system/cpu";
const std::string kDeviceTreeCPUs = "/proc/device-tree/cpus";
// A device-tree number is one or two 32-bit cells; a cpu-version is one.
constexpr size_t kDeviceTreeNumberLimit = 8;
constexpr size_t kDeviceTypeLimit = 64;
// /proc/cpuinfo lists the online processors only, so the first online one is its first stanza,
// and the lines of its clock and version register come within that stanza's first few hundred
// bytes: one page holds them with room to spare, and the kernel writes no other processor's.
constexpr size_t kFirstStanzaLimit = 4096;

std::optional<std::vector<unsigned>> OnlineCPUs(const std::optional<std::string>& text) {
    auto online = text ? ParseCPUList(*text) : std::nullopt;
    if (online && online->empty()) return std::nullopt;
    return online;
}

std::optional<uint32_t> LogicalCount(const LiveFiles& files,
                                     const std::optional<std::vector<unsigned>>& online) {
    if (online) return uint32_t(online->size());
    if (!files.IsThisMachine()) return std::nullopt;
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count > 0 && count <= std::numeric_limits<SInt32>::max()) return uint32_t(count);
    return std::nullopt;
}

// The thread lists name the cores wherever the kernel has them; only where one is missing are
// the ids read. Every online processor must say which core it is, or the count is unknown.
std::optional<uint32_t> PhysicalCount(const LiveFiles& files,
                                      const std::optional<std::vector<unsigned>>& online) {
    if (!online) return std::nullopt;
    std::vector<CoreTopologyText> processors;
    for (unsigned cpu : *online) {
        std::string topology = kCPUs + "/cpu" + std::to_string(cpu) + "/topology/";
        CoreTopologyText processor;
        processor.cpu = cpu;
        processor.threads = files.Read(topology + "core_cpus_list");
        if (!processor.threads) processor.threads = files.Read(topology + "thread_siblings_list");
        processors.push_back(std::move(processor));
    }
    if (auto cores = CoresByThreads(processors)) return cores;
    for (auto& processor : processors) {
        std::string topology = kCPUs + "/cpu" + std::to_string(processor.cpu) + "/topology/";
        processor.drawer = files.Read(topology + "drawer_id");
        processor.book = files.Read(topology + "book_id");
        processor.package = files.Read(topology + "physical_package_id");
        processor.die = files.Read(topology + "die_id");
        processor.cluster = files.Read(topology + "cluster_id");
        processor.core = files.Read(topology + "core_id");
    }
    return CoresByIds(processors);
}

std::optional<uint32_t> CachedPhysicalCount(const LiveFiles& files,
                                            const std::optional<std::string>& onlineText,
                                            CoreCountCache& cache) {
    std::lock_guard<std::mutex> hold(cache.lock);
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

// The files the clocks and the type code share, each read at most once per query.
class ProcessorReports {
  public:
    ProcessorReports(const LiveFiles& files, const std::optional<std::vector<unsigned>>& online)
        : files_(files), online_(online) {}

    // The first online processor's stanza of /proc/cpuinfo (the first stanza when the online
    // list is unknown); empty when there is none.
    std::string_view CPUInfo() {
        if (!cpuinfoRead_) {
            cpuinfo_ = files_.ReadStart("/proc/cpuinfo", kFirstStanzaLimit);
            // A line cut at the limit is no line: "cpu MHz : 19" of "cpu MHz : 1996.248".
            if (cpuinfo_ && cpuinfo_->size() == kFirstStanzaLimit)
                cpuinfo_->erase(cpuinfo_->rfind('\n') + 1);
            cpuinfoRead_ = true;
        }
        if (!cpuinfo_) return {};
        std::optional<unsigned> first;
        if (online_) first = online_->front();
        return CPUInfoStanza(*cpuinfo_, first);
    }

    // A number of the device tree's first processor node, the node the kernel takes its own
    // clocks from; absent where there is no device tree (most machines but PowerPC).
    std::optional<uint64_t> DeviceTree(const std::string& property) {
        if (!nodeSought_) {
            nodeSought_ = true;
            for (const auto& name : files_.List(kDeviceTreeCPUs)) {
                std::string node = kDeviceTreeCPUs + "/" + name;
                auto type = files_.Read(node + "/device_type", kDeviceTypeLimit);
                if (type && IsDeviceTreeCPU(*type)) {
                    node_ = node;
                    break;
                }
            }
        }
        if (!node_) return std::nullopt;
        auto bytes = files_.Read(*node_ + "/" + property, kDeviceTreeNumberLimit);
        return bytes ? DeviceTreeNumber(*bytes) : std::nullopt;
    }

    // The processor node DeviceTree read, once it has looked for one.
    std::string NodePath() const { return node_.value_or(kDeviceTreeCPUs); }

  private:
    const LiveFiles& files_;
    const std::optional<std::vector<unsigned>>& online_;
    bool cpuinfoRead_ = false;
    std::optional<std::string> cpuinfo_;
    bool nodeSought_ = false;
    std::optional<std::string> node_;
};

// Whether the kernel may have cpufreq for some processor: it lists a policy, or the first
// processor has cpufreq. Where neither holds (a VM), no processor's files are tried one by one.
bool MayHaveCPUFreq(const LiveFiles& files, const std::vector<unsigned>& cpus) {
    for (const auto& name : files.List(kCPUs + "/cpufreq"))
        if (name.rfind("policy", 0) == 0) return true;
    return !cpus.empty() &&
           files.Exists(kCPUs + "/cpu" + std::to_string(cpus.front()) + "/cpufreq");
}

// The clocks, and the file that gave the processor's (`from`).
ClockFacts Clocks(const LiveFiles& files, const std::optional<std::vector<unsigned>>& online,
                  ProcessorReports& reports, std::string& from) {
    ClockFacts clocks;
    from = kCPUs + "/cpu*/cpufreq";
    bool scaled = false;
    const std::vector<unsigned> cpus = online.value_or(std::vector<unsigned>{0});
    // The first online processor that has cpufreq.
    for (unsigned cpu : MayHaveCPUFreq(files, cpus) ? cpus : std::vector<unsigned>{}) {
        std::string cpufreq = kCPUs + "/cpu" + std::to_string(cpu) + "/cpufreq/";
        auto maximum = Kilohertz(files, cpufreq + "cpuinfo_max_freq");
        if (!maximum) continue;
        auto current = Kilohertz(files, cpufreq + "scaling_cur_freq");
        if (!current) current = Kilohertz(files, cpufreq + "cpuinfo_cur_freq");
        clocks =
            ClocksFromKilohertz(maximum, Kilohertz(files, cpufreq + "cpuinfo_min_freq"), current);
        scaled = true;
        break;
    }
    // Without cpufreq the processor runs at one clock, which the processor services, made for
    // stepped clocks, do not report: only the selectors answer.
    if (!scaled) {
        from = "/proc/cpuinfo";
        auto hertz = CPUInfoClockHertz(reports.CPUInfo());
        if (!hertz) {
            hertz = reports.DeviceTree("clock-frequency");
            from = reports.NodePath() + "/clock-frequency";
        }
        clocks.processor = ClockFromHertz(hertz);
    }
    clocks.bus = ClockFromHertz(reports.DeviceTree("bus-frequency"));
    return clocks;
}

// The type code, and the file that gave the version register.
std::optional<UInt32> TypeCode(ProcessorReports& reports, std::string& from) {
    from = "/proc/cpuinfo";
    auto pvr = CPUInfoPVR(reports.CPUInfo());
    if (!pvr) {
        auto version = reports.DeviceTree("cpu-version");
        from = reports.NodePath() + "/cpu-version";
        if (version && *version <= std::numeric_limits<uint32_t>::max()) pvr = uint32_t(*version);
    }
    return pvr ? PowerPCTypeCode(*pvr) : std::nullopt;
}

void SetSelectors(Machine& machine, OSType megahertz, OSType hertz, const ClockSelectors& clock) {
    if (clock.megahertz) machine.gestalt[megahertz] = {*clock.megahertz, noErr};
    if (clock.hertz) machine.gestalt[hertz] = {SInt32(*clock.hertz), noErr};
}

}  // namespace

void AddProcessorFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                       CoreCountCache& cache, FactOrigins* origins) {
    if (!Includes(wanted, Facts::ProcessorCount | Facts::PhysicalCores | Facts::Clocks |
                              Facts::ProcessorType))
        return;
    auto onlineText = files.Read(kCPUs + "/online");
    auto online = OnlineCPUs(onlineText);
    if (Includes(wanted, Facts::ProcessorCount))
        if (auto logical = LogicalCount(files, online)) {
            machine.sysctlIntegers["hw.ncpu"] = SInt32(*logical);
            machine.sysctlIntegers["hw.logicalcpu"] = SInt32(*logical);
            machine.mpProcessors = *logical;
            if (origins) {
                Origin online = origins->Live(OriginKind::LiveFile, kCPUs + "/online");
                origins->sysctl["hw.ncpu"] = origins->sysctl["hw.logicalcpu"] = online;
                origins->Of(SingleFact::MPProcessors) = online;
            }
        }
    if (Includes(wanted, Facts::PhysicalCores))
        if (auto physical = CachedPhysicalCount(files, onlineText, cache))
            machine.sysctlIntegers["hw.physicalcpu"] = SInt32(*physical);
    if (origins && machine.sysctlIntegers.count("hw.physicalcpu"))
        origins->sysctl["hw.physicalcpu"] =
            origins->Live(OriginKind::LiveFile, kCPUs + "/cpu*/topology");

    ProcessorReports reports(files, online);
    if (Includes(wanted, Facts::Clocks)) {
        std::string from;
        ClockFacts clocks = Clocks(files, online, reports, from);
        SetSelectors(machine, FourCharCode("mclk"), FourCharCode("pclk"), clocks.processor);
        SetSelectors(machine, FourCharCode("bclm"), FourCharCode("bclk"), clocks.bus);
        machine.currentProcessorMHz = clocks.currentMHz;
        machine.maximumProcessorMHz = clocks.maximumMHz;
        machine.minimumProcessorMHz = clocks.minimumMHz;
        if (origins) {
            // The clocks come from cpufreq where the processors have it, else from cpuinfo or
            // the device tree, as Clocks found them.
            Origin clock = origins->Live(OriginKind::LiveFile, from);
            for (OSType selector : {FourCharCode("mclk"), FourCharCode("pclk")})
                if (machine.gestalt.count(selector)) origins->gestalt[selector] = clock;
            for (SingleFact fact : {SingleFact::CurrentProcessorMHz,
                                    SingleFact::MaximumProcessorMHz,
                                    SingleFact::MinimumProcessorMHz})
                if (clocks.maximumMHz) origins->Of(fact) = clock;
            for (OSType selector : {FourCharCode("bclm"), FourCharCode("bclk")})
                if (machine.gestalt.count(selector))
                    origins->gestalt[selector] = origins->Live(
                        OriginKind::LiveFile, reports.NodePath() + "/bus-frequency");
        }
    }

    if (Includes(wanted, Facts::ProcessorType)) {
        std::string from;
        if (auto code = TypeCode(reports, from)) {
            machine.gestalt[FourCharCode("cput")] = {SInt32(*code), noErr};
            if (origins)
                origins->gestalt[FourCharCode("cput")] = origins->Live(OriginKind::LiveFile, from);
        }
    }
}

}  // namespace macos::live
