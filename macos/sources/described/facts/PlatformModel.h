// The model a sysctl capture states (hw.model), as the platform expert device's "model" where no
// ioreg capture gives one: the sysctl reader adds an entry of its own, and once the files are
// merged, a platform entry that an ioreg capture gave wins over it and takes its model only where
// it has none.
#pragma once
#include <string>

#include "macos/model/Machine.h"

namespace macos::described {

// The name of the entry the sysctl reader adds for hw.model.
constexpr const char* kSysctlPlatformEntry = "IOPlatformExpertDevice (hw.model)";

// The sysctl reader's platform entry for the model: class IOPlatformExpertDevice, the model as
// data ending in a NUL, as a Mac's registry holds it.
IORegistryEntryModel SysctlPlatformEntry(const std::string& model);

// Whether the entry is a platform expert device.
bool IsPlatform(const IORegistryEntryModel& entry);

// A System Report's registry, where the exact sources give none but the sysctl reader's entry:
// the report's entries, the model that entry states (exact) in place of the report's. Where an
// exact source gives any other entry, the report's are left out whole.
void TakeReportRegistry(std::vector<IORegistryEntryModel>& entries,
                        std::vector<IORegistryEntryModel> report);

// After merging: where another platform entry stands, the sysctl reader's entry goes away, its
// model given to the first other platform entry that has none.
void KeepCapturedPlatform(Machine& machine);

}  // namespace macos::described
