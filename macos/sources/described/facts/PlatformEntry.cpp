/*
 * Builds the platform entry that stands for a model known only from sysctl, and recognises
 * platform entries by their class chain.
 */
#include "macos/sources/described/facts/PlatformEntry.h"

#include <algorithm>

namespace macos::described {
namespace {

constexpr const char* kPlatformClass = "IOPlatformExpertDevice";

}  // namespace

bool IsPlatform(const IORegistryEntryModel& entry) {
    return std::find(entry.classes.begin(), entry.classes.end(), kPlatformClass) !=
           entry.classes.end();
}

IORegistryEntryModel SysctlPlatformEntry(const std::string& model) {
    IORegistryEntryModel entry;
    entry.name = kSysctlPlatformEntry;
    entry.classes = {kPlatformClass, "IOService"};
    // The NUL is appended as a one-character string, since a "\0" literal would add nothing:
    // "Macmini3,1" becomes 11 bytes.
    AddProperty(entry, "model", PropertyData(model + std::string(1, '\0')), Origin{});
    return entry;
}

}  // namespace macos::described
