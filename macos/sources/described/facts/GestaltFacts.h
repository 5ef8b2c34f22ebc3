// The Gestalt selectors that a memory size or a clock fills, the same whichever capture states
// it: a figure that does not fit its 32-bit answer leaves that selector failed, never wrapped,
// as on the live source.
#pragma once
#include <cstdint>

#include "macos/model/Machine.h"

namespace macos::described {

// "ramm" (MiB, from 1 MiB on), "ram " and "lram" (bytes, only below 4 GiB); false, nothing set,
// where even the MiB figure does not fit.
bool SetMemorySelectors(Machine& machine, uint64_t bytes);
// The megahertz selector (to the nearest, from half a megahertz on) and the hertz one (only where
// it fits 32 bits); false, nothing set, where the megahertz figure does not fit.
bool SetClockSelectors(Machine& machine, OSType megahertz, OSType hertz, uint64_t clockHertz);

}  // namespace macos::described
