// The names of the live machine (the user's, the computer's, the host's) and its file-system root.
#pragma once
#include "macos/model/Machine.h"
#include "macos/sources/live/LiveFiles.h"

namespace macos::live {

// With origins, each name says which call or file gave it.
void AddNameFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                  FactOrigins* origins = nullptr);

}  // namespace macos::live
