#include "macos/live/ProcessorFacts.h"

#include <algorithm>
#include <limits>
#include <set>

#include "macos/live/TextFields.h"

namespace macos::live {
namespace {

// Megahertz of a frequency in kHz, to the nearest, when it fits T; below 0.5 MHz is no figure.
template <typename T>
std::optional<T> Megahertz(std::optional<uint64_t> kilohertz) {
    if (!kilohertz || *kilohertz > std::numeric_limits<uint64_t>::max() - 500) return std::nullopt;
    uint64_t megahertz = (*kilohertz + 500) / 1000;
    if (megahertz == 0 || megahertz > uint64_t(std::numeric_limits<T>::max())) return std::nullopt;
    return T(megahertz);
}

// The models the kernel's CPU table names, as its "cpu" line writes them, and the type code of
// each; one row each. Variants of a model share its code.
struct PowerPCModel {
    std::string_view kernelName;
    UInt32 code;
};
// clang-format off
constexpr PowerPCModel kPowerPCModels[] = {
    {"601", 0x101},
    {"603", 0x103},
    {"604", 0x104},
    {"603e", 0x106},
    {"603ev", 0x107},
    {"740/750", 0x108},
    {"745/755", 0x108},
    {"750CX", 0x108},
    {"750CXe", 0x108},
    {"750CL", 0x108},
    {"604e", 0x109},
    {"604r", 0x10A},
    {"604ev", 0x10A},
    {"7400", 0x10C},
    {"7400 (1.1)", 0x10C},
    {"7410", 0x10C},
    {"7450", 0x110},
    {"7455", 0x111},
    {"7447/7457", 0x112},
    {"7447A", 0x113},
    {"750FX", 0x120},
    {"PPC970", 0x139},
    {"PPC970FX", 0x13C},
    {"PPC970MP", 0x144},
};
// clang-format on

}  // namespace

std::optional<std::vector<unsigned>> ParseCPUList(std::string_view text) {
    text = TrimSpace(text);
    std::vector<std::pair<unsigned, unsigned>> ranges;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view range = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (comma != std::string_view::npos && text.empty()) return std::nullopt;
        size_t dash = range.find('-');
        auto first = WholeNumber<unsigned>(range.substr(0, dash));
        auto last =
            dash == std::string_view::npos ? first : WholeNumber<unsigned>(range.substr(dash + 1));
        // Far more processors than any kernel supports: a corrupt list, not a machine.
        constexpr unsigned kMostCPUs = 1u << 16;
        if (!first || !last || *first > *last || *last >= kMostCPUs) return std::nullopt;
        ranges.emplace_back(*first, *last);
    }
    // The ranges in order, each processor written once: the work grows with the text and the
    // processors named, not with how often a hostile list repeats a large range.
    std::sort(ranges.begin(), ranges.end());
    std::vector<unsigned> cpus;
    for (const auto& [first, last] : ranges)
        for (unsigned cpu = cpus.empty() ? first : std::max(first, cpus.back() + 1); cpu <= last;
             ++cpu)
            cpus.push_back(cpu);
    return cpus;
}

std::optional<CoreIdentity> ParseCoreIdentity(std::string_view packageText,
                                              std::string_view coreText) {
    auto package = WholeNumber<int64_t>(TrimSpace(packageText));
    auto core = WholeNumber<int64_t>(TrimSpace(coreText));
    if (!package || !core) return std::nullopt;
    return CoreIdentity{*package, *core};
}

uint32_t DistinctCores(const std::vector<CoreIdentity>& cores) {
    return uint32_t(std::set<CoreIdentity>(cores.begin(), cores.end()).size());
}

std::optional<uint64_t> ParseKilohertz(std::string_view text) {
    auto kilohertz = WholeNumber<uint64_t>(TrimSpace(text));
    if (!kilohertz || *kilohertz == 0) return std::nullopt;
    return kilohertz;
}

ClockFacts ClocksFromKilohertz(std::optional<uint64_t> maximum, std::optional<uint64_t> minimum,
                               std::optional<uint64_t> current) {
    ClockFacts facts;
    facts.megahertz = Megahertz<SInt32>(maximum);
    if (maximum && *maximum <= std::numeric_limits<UInt32>::max() / 1000)
        facts.hertz = UInt32(*maximum * 1000);
    facts.currentMHz = Megahertz<SInt16>(current);
    facts.maximumMHz = Megahertz<SInt16>(maximum);
    facts.minimumMHz = Megahertz<SInt16>(minimum);
    return facts;
}

std::optional<UInt32> PowerPCTypeCode(std::string_view cpuinfo) {
    std::string_view line;
    while (NextLine(cpuinfo, line)) {
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || TrimSpace(line.substr(0, colon)) != "cpu") continue;
        std::string_view model = line.substr(colon + 1);
        model = TrimSpace(model.substr(0, model.find(',')));
        for (const auto& row : kPowerPCModels)
            if (row.kernelName == model) return row.code;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace macos::live
