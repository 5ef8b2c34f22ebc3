#include "macos/sources/live/ProcessorFacts.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <set>

#include "macos/sources/TextFields.h"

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

// The processors Mac OS X names, by the version in the upper half of their processor version
// register, and the "cput" code of each: 0x100 plus the version for the early ones, the codes of
// the later G3 and G4 models for the others. Variants that share a version (750CX, 750CL) share
// the code; versions not listed (7410, 7448, 750GX, POWER) have none.
struct PowerPCModel {
    uint16_t version;
    UInt32 code;
};
// clang-format off
constexpr PowerPCModel kPowerPCModels[] = {
    {0x0001, 0x101},  // 601
    {0x0003, 0x103},  // 603
    {0x0004, 0x104},  // 604
    {0x0006, 0x106},  // 603e
    {0x0007, 0x107},  // 603ev
    {0x0008, 0x108},  // 750 (G3)
    {0x0009, 0x109},  // 604e
    {0x000A, 0x10A},  // 604ev
    {0x000C, 0x10C},  // 7400 (G4)
    {0x8000, 0x110},  // 7450
    {0x8001, 0x111},  // 7455
    {0x8002, 0x112},  // 7447
    {0x8003, 0x113},  // 7447A
    {0x7000, 0x120},  // 750FX
    {0x0039, 0x139},  // 970 (G5)
    {0x003C, 0x13C},  // 970FX
    {0x0044, 0x144},  // 970MP
};
// clang-format on

// The name and value of a "name : value" line, both trimmed; false when it has no colon.
bool SplitField(std::string_view line, std::string_view& name, std::string_view& value) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    name = TrimSpace(line.substr(0, colon));
    value = TrimSpace(line.substr(colon + 1));
    return true;
}

// The value of the stanza's first line of this name.
std::optional<std::string_view> Field(std::string_view stanza, std::string_view wanted) {
    std::string_view line, name, value;
    while (NextLine(stanza, line))
        if (SplitField(line, name, value) && name == wanted) return value;
    return std::nullopt;
}

// A decimal figure of megahertz such as "1996.248" or "266.000000", in hertz; digits below a
// hertz are dropped. Absent when malformed or beyond any clock.
std::optional<uint64_t> MegahertzTextToHertz(std::string_view text) {
    size_t point = text.find('.');
    auto whole = WholeNumber<uint64_t>(text.substr(0, point));
    constexpr uint64_t kMostMegahertz = 1000000000;  // a petahertz: a corrupt figure
    if (!whole || *whole > kMostMegahertz) return std::nullopt;
    uint64_t hertz = *whole * 1000000;
    if (point != std::string_view::npos) {
        std::string_view fraction = text.substr(point + 1);
        if (fraction.empty()) return std::nullopt;
        uint64_t scale = 100000;
        for (char digit : fraction) {
            if (digit < '0' || digit > '9') return std::nullopt;
            hertz += uint64_t(digit - '0') * scale;
            scale /= 10;
        }
    }
    if (hertz == 0) return std::nullopt;
    return hertz;
}

// Joins processors into cores: the root of each processor's set.
struct CoreSets {
    std::vector<size_t> parent;
    explicit CoreSets(size_t count) : parent(count) {
        std::iota(parent.begin(), parent.end(), size_t(0));
    }
    size_t Root(size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void Join(size_t a, size_t b) { parent[Root(a)] = Root(b); }
};

}  // namespace

std::optional<std::vector<CPURange>> ParseCPURanges(std::string_view text) {
    text = TrimSpace(text);
    std::vector<CPURange> ranges;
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
    // In order, and each processor in one range only: the work grows with the text, not with how
    // often a hostile list repeats a large range.
    std::sort(ranges.begin(), ranges.end());
    std::vector<CPURange> merged;
    for (const auto& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

std::optional<std::vector<unsigned>> ParseCPUList(std::string_view text) {
    auto ranges = ParseCPURanges(text);
    if (!ranges) return std::nullopt;
    std::vector<unsigned> cpus;
    for (const auto& [first, last] : *ranges)
        for (unsigned cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    return cpus;
}

std::optional<uint32_t> CoresByThreads(const std::vector<CoreTopologyText>& processors) {
    // The processors by number, so a listed range is a run of positions; a core is a set of
    // positions joined.
    const size_t count = processors.size();
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return processors[a].cpu < processors[b].cpu; });
    std::vector<unsigned> numbers(count);
    for (size_t k = 0; k < count; ++k) numbers[k] = processors[order[k]].cpu;
    CoreSets cores(count);
    // A run of positions is joined one neighbour to the next, and each pair of neighbours only
    // once however many lists name it (the first position at or after k not yet joined to the
    // next is found through `unjoined`), so the work grows with the lists' text and the
    // processors, never with their product: every processor of a large machine lists the same
    // long run.
    std::vector<size_t> unjoined(count + 1);
    std::iota(unjoined.begin(), unjoined.end(), size_t(0));
    auto nextUnjoined = [&](size_t k) {
        while (unjoined[k] != k) k = unjoined[k] = unjoined[unjoined[k]];
        return k;
    };
    for (size_t k = 0; k < count; ++k) {
        const CoreTopologyText& processor = processors[order[k]];
        auto ranges = processor.threads ? ParseCPURanges(*processor.threads) : std::nullopt;
        if (!ranges) return std::nullopt;
        bool listsItself = false;
        for (const auto& [first, last] : *ranges) {
            listsItself |= first <= processor.cpu && processor.cpu <= last;
            size_t low = size_t(std::lower_bound(numbers.begin(), numbers.end(), first) - numbers.begin());
            size_t high = size_t(std::upper_bound(numbers.begin(), numbers.end(), last) - numbers.begin());
            if (low >= high) continue;  // offline processors only
            cores.Join(k, low);
            for (size_t j = nextUnjoined(low); j + 1 < high; j = nextUnjoined(j + 1)) {
                cores.Join(j, j + 1);
                unjoined[j] = j + 1;
            }
        }
        if (!listsItself) return std::nullopt;
    }
    uint32_t roots = 0;
    for (size_t k = 0; k < count; ++k) roots += cores.Root(k) == k;
    return roots;
}

std::optional<uint32_t> CoresByIds(const std::vector<CoreTopologyText>& processors) {
    // What an id file the kernel does not have stands for: no kernel id is this low.
    constexpr int64_t kNoId = std::numeric_limits<int64_t>::min();
    std::set<std::vector<int64_t>> cores;
    for (const auto& p : processors) {
        if (!p.core || !p.package) return std::nullopt;
        std::vector<int64_t> key;
        for (const auto* text : {&p.drawer, &p.book, &p.package, &p.die, &p.cluster, &p.core}) {
            if (!*text) {
                key.push_back(kNoId);
                continue;
            }
            auto id = WholeNumber<int64_t>(TrimSpace(**text));
            if (!id) return std::nullopt;
            key.push_back(*id);
        }
        cores.insert(std::move(key));
    }
    return uint32_t(cores.size());
}

std::optional<uint64_t> ParseKilohertz(std::string_view text) {
    auto kilohertz = WholeNumber<uint64_t>(TrimSpace(text));
    if (!kilohertz || *kilohertz == 0) return std::nullopt;
    return kilohertz;
}

ClockSelectors ClockFromHertz(std::optional<uint64_t> hertz) {
    ClockSelectors clock;
    // A clock of 0 (a device tree's placeholder) is no clock.
    if (!hertz || *hertz == 0) return clock;
    uint64_t megahertz = *hertz / 1000000 + (*hertz % 1000000 >= 500000 ? 1 : 0);
    if (megahertz > 0 && megahertz <= uint64_t(std::numeric_limits<SInt32>::max()))
        clock.megahertz = SInt32(megahertz);
    if (*hertz <= std::numeric_limits<UInt32>::max()) clock.hertz = UInt32(*hertz);
    return clock;
}

ClockFacts ClocksFromKilohertz(std::optional<uint64_t> maximum, std::optional<uint64_t> minimum,
                               std::optional<uint64_t> current) {
    ClockFacts facts;
    if (maximum && *maximum <= std::numeric_limits<uint64_t>::max() / 1000)
        facts.processor = ClockFromHertz(*maximum * 1000);
    facts.currentMHz = Megahertz<SInt16>(current);
    facts.maximumMHz = Megahertz<SInt16>(maximum);
    facts.minimumMHz = Megahertz<SInt16>(minimum);
    return facts;
}

std::string_view CPUInfoStanza(std::string_view cpuinfo, std::optional<unsigned> cpu) {
    std::string_view rest = cpuinfo, line, name, value;
    const char* start = nullptr;
    const char* end = nullptr;
    while (NextLine(rest, line)) {
        bool split = SplitField(line, name, value);
        bool processorLine = split && name == "processor";
        if (start) {
            if (processorLine || TrimSpace(line).empty()) break;
            end = line.data() + line.size();
            continue;
        }
        if (!processorLine) continue;
        auto number = WholeNumber<unsigned>(value);
        if (number && (!cpu || *number == *cpu)) {
            start = line.data();
            end = line.data() + line.size();
        }
    }
    if (!start) return {};
    return std::string_view(start, size_t(end - start));
}

std::optional<uint64_t> CPUInfoClockHertz(std::string_view stanza) {
    if (auto megahertz = Field(stanza, "cpu MHz")) return MegahertzTextToHertz(*megahertz);
    auto clock = Field(stanza, "clock");
    constexpr std::string_view kUnit = "MHz";
    if (!clock || clock->size() <= kUnit.size() ||
        clock->substr(clock->size() - kUnit.size()) != kUnit)
        return std::nullopt;
    return MegahertzTextToHertz(clock->substr(0, clock->size() - kUnit.size()));
}

std::optional<uint32_t> CPUInfoPVR(std::string_view stanza) {
    auto revision = Field(stanza, "revision");
    if (!revision) return std::nullopt;
    constexpr std::string_view kOpen = "(pvr ";
    size_t open = revision->find(kOpen);
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view inside = revision->substr(open + kOpen.size());
    size_t close = inside.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    inside = inside.substr(0, close);
    size_t space = inside.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view high = inside.substr(0, space), low = inside.substr(space + 1);
    if (high.size() > 4 || low.size() > 4) return std::nullopt;
    auto version = WholeNumber<uint32_t>(high, 16);
    auto revisionNumber = WholeNumber<uint32_t>(low, 16);
    if (!version || !revisionNumber) return std::nullopt;
    return *version << 16 | *revisionNumber;
}

std::optional<uint64_t> DeviceTreeNumber(std::string_view bytes) {
    if (bytes.size() != 4 && bytes.size() != 8) return std::nullopt;
    uint64_t number = 0;
    for (char byte : bytes) number = number << 8 | uint8_t(byte);
    return number;
}

bool IsDeviceTreeCPU(std::string_view deviceType) {
    return deviceType == std::string_view("cpu", 4) || deviceType == "cpu";
}

std::optional<UInt32> PowerPCTypeCode(uint32_t pvr) {
    for (const auto& row : kPowerPCModels)
        if (row.version == pvr >> 16) return row.code;
    return std::nullopt;
}

}  // namespace macos::live
