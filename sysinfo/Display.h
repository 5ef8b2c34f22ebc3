// Video memory, the fragment-program capability of the main display's renderer, and the system
// font's name.
#pragma once
#include <cstdint>

#include "frame/HostRecords.h"

int64_t MacVRAMSizeTQX();  // bytes; 0 when no display says
bool MacHasHardwareAcceleratedCoreImageTQX();
REALstring GetSystemFont();  // Mac Roman; null for an empty name
