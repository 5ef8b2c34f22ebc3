// The platform expert device a sysctl capture states (hw.model): the model as the registry's
// platform entry holds it, where no ioreg capture gives one. The sysctl reader adds this entry;
// the merge of files decides whether it stands (assembly/PlatformMerge.h).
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

}  // namespace macos::described
