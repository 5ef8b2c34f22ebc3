// The Carbon processor services: how many processors the multiprocessing services schedule on,
// and the processor's current, highest and lowest clock in MHz. None of them can fail: a figure
// the machine does not give is answered as 0.
#pragma once
#include "macos/types/MacTypes.h"

namespace macos {

using ItemCount = UInt32;  // unsigned long on the 32-bit system

ItemCount MPProcessors();
short CurrentProcessorSpeed();
short MaximumProcessorSpeed();
short MinimumProcessorSpeed();

}  // namespace macos
