#include "macos/described/PlatformModel.h"

#include <algorithm>

namespace macos::described {
namespace {

constexpr const char* kPlatformClass = "IOPlatformExpertDevice";

bool IsPlatform(const IORegistryEntryModel& entry) {
    return std::find(entry.classes.begin(), entry.classes.end(), kPlatformClass) !=
           entry.classes.end();
}

const plist::Node* Property(const IORegistryEntryModel& entry, const std::string& key) {
    for (const auto& [name, value] : entry.properties)
        if (name == key) return &value;
    return nullptr;
}

}  // namespace

IORegistryEntryModel SysctlPlatformEntry(const std::string& model) {
    IORegistryEntryModel entry;
    entry.name = kSysctlPlatformEntry;
    entry.classes = {kPlatformClass, "IOService"};
    entry.properties.emplace_back("model", PropertyData(model + std::string(1, '\0')));
    return entry;
}

void KeepCapturedPlatform(Machine& machine) {
    auto& entries = machine.ioRegistry.entries;
    auto own = std::find_if(entries.begin(), entries.end(), [](const IORegistryEntryModel& entry) {
        return entry.name == kSysctlPlatformEntry;
    });
    if (own == entries.end()) return;
    auto captured = std::find_if(entries.begin(), entries.end(), [](const IORegistryEntryModel& entry) {
        return IsPlatform(entry) && entry.name != kSysctlPlatformEntry;
    });
    if (captured == entries.end()) return;
    const plist::Node* model = Property(*own, "model");
    if (model && !Property(*captured, "model")) captured->properties.emplace_back("model", *model);
    entries.erase(own);
}

}  // namespace macos::described
