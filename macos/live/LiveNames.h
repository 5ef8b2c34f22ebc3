// The names of the live machine (the user's, the computer's, the host's) and its file-system
// root, the real one.
#pragma once
#include "macos/Machine.h"

namespace macos::live {

void AddNameFacts(Machine& machine);

}  // namespace macos::live
