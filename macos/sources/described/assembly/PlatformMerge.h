// Where a sysctl capture's model stands once the files are merged: a platform entry that an
// ioreg capture gave wins over the sysctl reader's own entry and takes its model only where it
// has none; a System Report's registry stands only beside that entry alone.
#pragma once
#include <vector>

#include "macos/model/Machine.h"

namespace macos::described {

// A System Report's registry, where the exact sources give none but the sysctl reader's entry:
// the report's entries, the model that entry states (exact) in place of the report's. Where an
// exact source gives any other entry, the report's are left out whole.
void TakeReportRegistry(std::vector<IORegistryEntryModel>& entries,
                        std::vector<IORegistryEntryModel> report);
// After merging: where another platform entry stands, the sysctl reader's entry goes away, its
// model given to the first other platform entry that has none.
void KeepCapturedPlatform(Machine& machine);

}  // namespace macos::described
