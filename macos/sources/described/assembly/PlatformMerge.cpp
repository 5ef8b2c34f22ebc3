#include "macos/sources/described/assembly/PlatformMerge.h"

#include <algorithm>

#include "macos/sources/described/facts/PlatformEntry.h"

namespace macos::described {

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
        if (own->properties[k].first != "model" || FindProperty(*captured, "model")) continue;
        AddProperty(*captured, "model", own->properties[k].second, PropertyOrigin(*own, k));
    }
    entries.erase(own);
}

void TakeReportRegistry(std::vector<IORegistryEntryModel>& entries,
                        std::vector<IORegistryEntryModel> report) {
    bool modelAlone = std::all_of(entries.begin(), entries.end(), [](const IORegistryEntryModel& e) {
        return e.name == kSysctlPlatformEntry;
    });
    if (!modelAlone || report.empty()) return;
    std::vector<IORegistryEntryModel> stated = std::move(entries);
    entries = std::move(report);
    for (auto& own : stated) {
        auto platform = std::find_if(entries.begin(), entries.end(), IsPlatform);
        if (platform == entries.end()) {
            entries.push_back(std::move(own));
            continue;
        }
        // The sysctl capture's model first, in place of the report's, each property with its
        // origin.
        std::vector<std::pair<std::string, plist::Node>> properties;
        std::vector<Origin> origins;
        for (size_t k = 0; k < own.properties.size(); ++k)
            if (own.properties[k].first == "model") {
                properties.push_back(std::move(own.properties[k]));
                origins.push_back(PropertyOrigin(own, k));
            }
        for (size_t k = 0; k < platform->properties.size(); ++k)
            if (platform->properties[k].first != "model") {
                properties.push_back(std::move(platform->properties[k]));
                origins.push_back(PropertyOrigin(*platform, k));
            }
        platform->properties = std::move(properties);
        platform->propertyOrigins = std::move(origins);
    }
}

}  // namespace macos::described
