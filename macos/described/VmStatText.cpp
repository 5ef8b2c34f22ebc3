#include "macos/described/VmStatText.h"

#include <string>

#include "macos/described/TextLines.h"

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
    auto size = WholeNumberOf<UInt32>(rest.substr(0, end));
    if (!size || *size == 0) return std::nullopt;
    return size;
}

// A count as vm_stat prints it: digits and a closing full stop.
std::optional<UInt32> Count(std::string_view value) {
    value = TrimBlanks(value);
    if (!value.empty() && value.back() == '.') value.remove_suffix(1);
    return WholeNumberOf<UInt32>(value);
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

// One row per mapping: the title's page size is the Mach host's page size (host_page_size), and
// "Pages free" is the first word of its virtual-memory statistics (host_statistics). Every other
// count is of pages the module does not report.
Imported ReadVmStat(std::string_view text) {
    Imported out;
    NumberedLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty()) continue;
        if (trimmed.substr(0, kTitle.size()) == kTitle) {
            out.machine.pageSize = TitlePageSize(trimmed);
            if (!out.machine.pageSize)
                out.warnings.push_back({lines.number(), "no page size in the title, skipped"});
            continue;
        }
        size_t colon = trimmed.find(':');
        if (colon == std::string_view::npos) {
            out.warnings.push_back({lines.number(), "not a vm_stat line, skipped"});
            continue;
        }
        if (trimmed.substr(0, colon) != "Pages free") continue;
        out.machine.freePages = Count(trimmed.substr(colon + 1));
        if (!out.machine.freePages)
            out.warnings.push_back({lines.number(), "Pages free cannot be read, skipped"});
    }
    return out;
}

}  // namespace macos::described
