// The I/O Kit registry of the live machine: the platform expert device, the primary Ethernet
// interface and its controller, and a block-storage driver and device for each disk.
#pragma once
#include "macos/model/Machine.h"
#include "macos/sources/live/LiveFiles.h"

namespace macos::live {

// With origins, each property says which file gave it.
void AddHardwareFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                      FactOrigins* origins = nullptr);

}  // namespace macos::live
