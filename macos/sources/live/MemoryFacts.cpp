/*
 * Turns report text already in memory into byte counts or a yes or no, keeping nothing between
 * calls and giving an absent value for a number it cannot use.
 */
#include "macos/sources/live/MemoryFacts.h"

#include "macos/sources/TextFields.h"

namespace macos::live {
std::optional<uint64_t> MeminfoBytes(std::string_view meminfo, std::string_view name) {
    std::string_view line;
    while (NextLine(meminfo, line)) {
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.substr(0, colon) != name) continue;
        std::string_view value = TrimSpace(line.substr(colon + 1));
        uint64_t scale = 1;
        if (value.size() >= 2 && value.substr(value.size() - 2) == "kB") {
            scale = 1024;
            value = TrimSpace(value.substr(0, value.size() - 2));
        }
        auto number = WholeNumber<uint64_t>(value, 10);
        // The first line with this name decides, even when its number is unusable. Dividing the
        // limit keeps the product from wrapping; "16 kB" gives 16 * 1024 = 16384.
        if (!number || *number > UINT64_MAX / scale) return std::nullopt;
        return *number * scale;
    }
    return std::nullopt;
}

std::optional<uint64_t> MemoryBlockSize(std::string_view text) {
    // Base 16 matters: "8000000" is 134217728 bytes (128 MiB), not eight million.
    auto size = WholeNumber<uint64_t>(TrimSpace(text), 16);
    if (!size || *size == 0) return std::nullopt;
    return size;
}

bool MemoryBlockOnline(std::string_view stateText) { return TrimSpace(stateText) == "online"; }

}  // namespace macos::live
