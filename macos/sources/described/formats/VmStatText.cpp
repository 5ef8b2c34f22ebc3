#include "macos/sources/described/formats/VmStatText.h"

#include <string>

#include "macos/sources/described/formats/TextLines.h"

namespace macos::described {
namespace {

constexpr std::string_view kTitle = "Mach Virtual Memory Statistics:";

// "(page size of 4096 bytes)" in the title line.
std::optional<UInt32> TitlePageSize(std::string_view line) {
    constexpr std::string_view kBefore = "(page size of ", kAfter = " bytes)";
    size_t start = line.find(kBefore);
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(start + kBefore.size());
    size_t end = rest.find(kAfter);
    if (end == std::string_view::npos) return std::nullopt;
    auto size = WholeNumber<UInt32>(rest.substr(0, end));
    if (!size || *size == 0) return std::nullopt;
    return size;
}

// A count as vm_stat prints it: digits and a closing full stop.
std::optional<UInt32> Count(std::string_view value) {
    value = TrimBlanks(value);
    if (!value.empty() && value.back() == '.') value.remove_suffix(1);
    return WholeNumber<UInt32>(value);
}

}  // namespace

bool LooksLikeVmStat(std::string_view text) {
    NumberedLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        if (TrimBlanks(line).empty()) continue;
        return TrimBlanks(line).substr(0, kTitle.size()) == kTitle;
    }
    return false;
}

// The other counts of the statistics, by vm_stat's label, one row each; the module reports none
// of them, but host_statistics fills them as the real system does.
struct CountRow {
    std::string_view label;
    UInt32 VMStatistics::*count;
};
constexpr CountRow kCounts[] = {
    {"Pages active", &VMStatistics::active},
    {"Pages inactive", &VMStatistics::inactive},
    {"Pages speculative", &VMStatistics::speculative},
    {"Pages wired down", &VMStatistics::wired},
    {"\"Translation faults\"", &VMStatistics::faults},
    {"Pages copy-on-write", &VMStatistics::copyOnWriteFaults},
    {"Pages zero filled", &VMStatistics::zeroFilled},
    {"Pages reactivated", &VMStatistics::reactivated},
    {"Pageins", &VMStatistics::pageins},
    {"Pageouts", &VMStatistics::pageouts},
    {"Pages purgeable", &VMStatistics::purgeable},
    {"\"Pages purged\"", &VMStatistics::purges},
    {"Pages purged", &VMStatistics::purges},
};

// One row per mapping: the title's page size is the Mach host's page size (host_page_size), and
// "Pages free" is the first word of its virtual-memory statistics (host_statistics); the rows
// above fill the words after it. A count that does not fit 32 bits is skipped with a warning.
Imported ReadVmStat(std::string_view text) {
    Imported out;
    NumberedLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty()) continue;
        if (trimmed.substr(0, kTitle.size()) == kTitle) {
            out.machine.pageSize = TitlePageSize(trimmed);
            if (out.machine.pageSize)
                out.machine.origins.Of(SingleFact::PageSize) = AtLine(lines.number());
            else
                out.warnings.push_back({lines.number(), "no page size in the title, skipped"});
            continue;
        }
        size_t colon = trimmed.find(':');
        if (colon == std::string_view::npos) {
            out.warnings.push_back({lines.number(), "not a vm_stat line, skipped"});
            continue;
        }
        std::string_view label = trimmed.substr(0, colon);
        for (const auto& row : kCounts) {
            if (label != row.label) continue;
            if (auto count = Count(trimmed.substr(colon + 1)))
                out.machine.vmStatistics.*row.count = *count;
            else
                out.warnings.push_back(
                    {lines.number(), std::string(label) + " cannot be read, skipped"});
        }
        if (label != "Pages free") continue;
        out.machine.freePages = Count(trimmed.substr(colon + 1));
        if (out.machine.freePages)
            out.machine.origins.Of(SingleFact::FreePages) = AtLine(lines.number());
        else
            out.warnings.push_back({lines.number(), "Pages free cannot be read, skipped"});
    }
    return out;
}

}  // namespace macos::described
