// Pure readers of the kernel's memory reports (/proc/meminfo, /sys/devices/system/memory), kept
// apart from the code that opens the files so they can be tested on captured text.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace macos::live {

// A "Name:   1234 kB" line of /proc/meminfo, in bytes; absent when the line is missing or
// malformed.
std::optional<uint64_t> MeminfoBytes(std::string_view meminfo, std::string_view name);

// The text of /sys/devices/system/memory/block_size_bytes (hexadecimal, no prefix).
std::optional<uint64_t> MemoryBlockSize(std::string_view text);

// Whether the text of a memory block's "state" file says it is online.
bool MemoryBlockOnline(std::string_view stateText);

}  // namespace macos::live
