// The displays of the live machine: one for each graphics card whose memory size the kernel
// exposes, with a framebuffer entry in the registry holding that size.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "macos/model/Machine.h"
#include "macos/sources/live/LiveFiles.h"

namespace macos::live {

// Whether a name under /sys/class/drm is a card ("card0"), not one of its connectors.
bool IsCardName(const std::string& name);
// The text of a card's mem_info_vram_total: a decimal byte count.
std::optional<uint64_t> VideoMemoryBytes(const std::string& text);

void AddDisplayFacts(Machine& machine, Facts wanted, const LiveFiles& files);

}  // namespace macos::live
