// The processor facts of the live machine: counts, clocks and, on PowerPC, the type code.
#pragma once
#include "macos/Machine.h"

namespace macos::live {

void AddProcessorFacts(Machine& machine);

}  // namespace macos::live
