// Linux says nothing of OpenGL renderers to a library like this one, so the live machine has
// none: without a renderer there is no pixel format, and the fragment-program test answers false.
#include "macos/sources/live/LiveDisplays.h"

#include "macos/model/IORegistry.h"
#include "macos/sources/TextFields.h"

namespace macos::live {

// "card" alone is too short, and a connector such as "card0-DP-1" fails at its dash.
bool IsCardName(const std::string& name) {
    if (name.size() <= 4 || name.compare(0, 4, "card") != 0) return false;
    for (size_t i = 4; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

std::optional<uint64_t> VideoMemoryBytes(const std::string& text) {
    std::string digits = text;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == ' ')) digits.pop_back();
    uint64_t bytes = 0;
    // The end pointer must reach the end of the digits, so "123abc" is refused rather than read as
    // 123; a number too large for 64 bits comes back as an error.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bytes);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        bytes == 0)
        return std::nullopt;
    return bytes;
}

void AddDisplayFacts(Machine& machine, Facts wanted, const LiveFiles& files) {
    if (!Includes(wanted, Facts::Displays)) return;
    const std::string drm = "/sys/class/drm";
    for (const auto& name : files.List(drm)) {
        // Each display owns one bit of a 32-bit mask, so a 33rd would shift past its width.
        if (!IsCardName(name) || machine.displays.size() == 32) continue;
        auto text = files.Read(drm + "/" + name + "/device/mem_info_vram_total");
        auto bytes = text ? VideoMemoryBytes(*text) : std::nullopt;
        // The registry property is a signed 64-bit integer, so a larger size is skipped; a skipped
        // card uses up no display number.
        if (!bytes || *bytes > uint64_t(INT64_MAX)) continue;
        auto index = UInt32(machine.displays.size());
        // The first display gets id 1 and mask 1, the third id 3 and mask 4.
        machine.displays.push_back({index + 1, UInt32(1) << index, name});
        machine.ioRegistry.entries.push_back(
            {name,
             {"IOFramebuffer", "IOService"},
             {{"IOFBMemorySize", PropertyInteger(int64_t(*bytes))}},
             "",
             false,
             false,
             {},
             {}});
    }
    if (!machine.displays.empty()) machine.mainDisplay = machine.displays.front().id;
}

}  // namespace macos::live
