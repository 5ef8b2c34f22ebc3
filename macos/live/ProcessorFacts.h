// Pure readers of the kernel's processor reports (/sys/devices/system/cpu, cpufreq, /proc/cpuinfo),
// kept apart from the code that opens the files so they can be tested on captured text.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "macos/MacTypes.h"

namespace macos::live {

// A CPU list such as "0-3,8,10-11\n" (the "online" file), in ascending order without repeats;
// absent when malformed. An empty list is an empty vector.
std::optional<std::vector<unsigned>> ParseCPUList(std::string_view text);

// A processor's core: the texts of its topology's physical_package_id and core_id (either may be
// -1 where the kernel does not know it); absent when malformed.
using CoreIdentity = std::pair<int64_t, int64_t>;
std::optional<CoreIdentity> ParseCoreIdentity(std::string_view packageText,
                                              std::string_view coreText);
// How many distinct cores the processors' identities name.
uint32_t DistinctCores(const std::vector<CoreIdentity>& cores);

// A cpufreq file such as cpuinfo_max_freq: a whole number of kHz; absent when malformed or 0.
std::optional<uint64_t> ParseKilohertz(std::string_view text);

// The clock facts that the processor's frequencies in kHz give, each absent when its source is
// absent or the value does not fit the answer it goes into.
struct ClockFacts {
    std::optional<SInt32> megahertz;   // "mclk", from the highest frequency, rounded
    std::optional<UInt32> hertz;       // "pclk", the highest frequency exactly
    std::optional<SInt16> currentMHz;  // CurrentProcessorSpeed
    std::optional<SInt16> maximumMHz;  // MaximumProcessorSpeed
    std::optional<SInt16> minimumMHz;  // MinimumProcessorSpeed
    bool operator==(const ClockFacts& other) const {
        return megahertz == other.megahertz && hertz == other.hertz &&
               currentMHz == other.currentMHz && maximumMHz == other.maximumMHz &&
               minimumMHz == other.minimumMHz;
    }
};
ClockFacts ClocksFromKilohertz(std::optional<uint64_t> maximum, std::optional<uint64_t> minimum,
                               std::optional<uint64_t> current);

// The "cput" code of a PowerPC processor from /proc/cpuinfo's "cpu" line, for the models that
// have one; absent for every other processor, and where there is no "cpu" line (other
// architectures).
std::optional<UInt32> PowerPCTypeCode(std::string_view cpuinfo);

}  // namespace macos::live
