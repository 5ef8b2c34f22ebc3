// The memory facts of the live machine: installed and logical size, page size, free pages.
#pragma once
#include "macos/Machine.h"

namespace macos::live {

void AddMemoryFacts(Machine& machine);

}  // namespace macos::live
