// Pure readers of the kernel's processor reports (/sys/devices/system/cpu, cpufreq, /proc/cpuinfo,
// the device tree), kept apart from the code that opens the files so they can be tested on
// captured text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macos/types/MacTypes.h"

namespace macos::live {

// A CPU list such as "0-3,8,10-11\n" (the "online" file), in ascending order without repeats;
// absent when malformed. An empty list is an empty vector.
std::optional<std::vector<unsigned>> ParseCPUList(std::string_view text);
// The same list as its ranges of processors, first and last, in ascending order, none
// overlapping or touching another ("0-3,8,10-11" is {0, 3}, {8, 8}, {10, 11}).
using CPURange = std::pair<unsigned, unsigned>;
std::optional<std::vector<CPURange>> ParseCPURanges(std::string_view text);

// What one online processor's topology directory says of its core, as the kernel wrote it; a
// file that cannot be read is absent.
struct CoreTopologyText {
    unsigned cpu = 0;
    // The processors of its core: core_cpus_list, or thread_siblings_list on older kernels.
    std::optional<std::string> threads;
    // The *_id files: drawer and book (s390), package, die (x86), cluster (arm64, x86) and core.
    std::optional<std::string> drawer, book, package, die, cluster, core;
};

// How many cores the processors' thread lists name: processors that list one another share a
// core, so no id has to be unique. Absent when a processor has no list, a malformed one, or one
// without itself. Listed processors that are not among these (offline ones) do not count.
std::optional<uint32_t> CoresByThreads(const std::vector<CoreTopologyText>& processors);
// How many cores the processors' ids name: a core is its core id within its cluster, die,
// package, book and drawer, since core ids repeat across each of these on some machines; an id
// file the kernel does not have stands for one unit. Absent when a processor has no core or
// package id, or any id is malformed.
std::optional<uint32_t> CoresByIds(const std::vector<CoreTopologyText>& processors);

// A cpufreq file such as cpuinfo_max_freq: a whole number of kHz; absent when malformed or 0.
std::optional<uint64_t> ParseKilohertz(std::string_view text);

// A clock as the Gestalt selectors give it, both from the one figure: megahertz to the nearest
// ("mclk", "bclm") and hertz exactly ("pclk", "bclk"), each absent when it does not fit (below
// half a megahertz is no megahertz figure); both absent for no figure or 0.
struct ClockSelectors {
    std::optional<SInt32> megahertz;
    std::optional<UInt32> hertz;
    bool operator==(const ClockSelectors& other) const {
        return megahertz == other.megahertz && hertz == other.hertz;
    }
};
ClockSelectors ClockFromHertz(std::optional<uint64_t> hertz);

// The clock facts of the machine, each absent when its source is absent or the value does not
// fit the answer it goes into.
struct ClockFacts {
    ClockSelectors processor;          // "mclk", "pclk"
    ClockSelectors bus;                // "bclm", "bclk"
    std::optional<SInt16> currentMHz;  // CurrentProcessorSpeed
    std::optional<SInt16> maximumMHz;  // MaximumProcessorSpeed
    std::optional<SInt16> minimumMHz;  // MinimumProcessorSpeed
    bool operator==(const ClockFacts& other) const {
        return processor == other.processor && bus == other.bus && currentMHz == other.currentMHz &&
               maximumMHz == other.maximumMHz && minimumMHz == other.minimumMHz;
    }
};
// The processor's clocks from its cpufreq frequencies in kHz: the selectors from the highest.
ClockFacts ClocksFromKilohertz(std::optional<uint64_t> maximum, std::optional<uint64_t> minimum,
                               std::optional<uint64_t> current);

// The lines of /proc/cpuinfo that describe one processor: from its "processor : N" line to the
// next blank or "processor" line. The first processor's when cpu is absent; empty when the text
// has no such processor.
std::string_view CPUInfoStanza(std::string_view cpuinfo, std::optional<unsigned> cpu);
// The processor clock in hertz that a stanza gives: "cpu MHz : 1996.248" (x86) or
// "clock : 266.000000MHz" (PowerPC); absent when it has neither, or the figure is malformed or 0.
std::optional<uint64_t> CPUInfoClockHertz(std::string_view stanza);
// The processor version register that a PowerPC stanza shows as "revision : 3.1 (pvr 0008 0301)";
// absent when there is none (other architectures).
std::optional<uint32_t> CPUInfoPVR(std::string_view stanza);

// A device-tree property that holds one number: one big-endian 32-bit cell or two (64 bits);
// absent for any other size.
std::optional<uint64_t> DeviceTreeNumber(std::string_view bytes);
// Whether a node's "device_type" property names a processor node ("cpu").
bool IsDeviceTreeCPU(std::string_view deviceType);

// The "cput" code of the PowerPC processor that a processor version register names by its upper
// half, for the processors Mac OS X names; absent for every other processor.
std::optional<UInt32> PowerPCTypeCode(uint32_t pvr);

}  // namespace macos::live
