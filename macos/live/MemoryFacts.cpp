#include "macos/live/MemoryFacts.h"

#include <charconv>

namespace macos::live {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<uint64_t> WholeNumber(std::string_view text, int base) {
    uint64_t value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<uint64_t> MeminfoBytes(std::string_view meminfo, std::string_view name) {
    while (!meminfo.empty()) {
        size_t newline = meminfo.find('\n');
        std::string_view line = meminfo.substr(0, newline);
        meminfo =
            newline == std::string_view::npos ? std::string_view() : meminfo.substr(newline + 1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.substr(0, colon) != name) continue;
        std::string_view value = Trim(line.substr(colon + 1));
        uint64_t scale = 1;
        if (value.size() >= 2 && value.substr(value.size() - 2) == "kB") {
            scale = 1024;
            value = Trim(value.substr(0, value.size() - 2));
        }
        auto number = WholeNumber(value, 10);
        if (!number || *number > UINT64_MAX / scale) return std::nullopt;
        return *number * scale;
    }
    return std::nullopt;
}

std::optional<uint64_t> MemoryBlockSize(std::string_view text) {
    auto size = WholeNumber(Trim(text), 16);
    if (!size || *size == 0) return std::nullopt;
    return size;
}

bool MemoryBlockOnline(std::string_view stateText) { return Trim(stateText) == "online"; }

}  // namespace macos::live
