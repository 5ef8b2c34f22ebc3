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
    // The count-and-character form is needed: a "\0" literal would be read as an empty string and
    // add no byte.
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
    for (size_t k = 0; k < own->properties.size(); ++k) {
        // The captured entry is looked at again for each property, so once a model has been added
        // a second one is not.
        if (own->properties[k].first != "model" || Property(*captured, "model")) continue;
        captured->properties.emplace_back("model", own->properties[k].second);
        SetPropertyOrigin(*captured, captured->properties.size() - 1, PropertyOrigin(*own, k));
    }
    // The erase comes last, since it invalidates the iterators into the vector that the loop uses.
    entries.erase(own);
}

}  // namespace macos::described
