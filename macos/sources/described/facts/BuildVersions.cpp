/*
 * Finds a build or a table line by walking the generated rows in order, and fills a file's version
 * selectors from the row its stated build matches. The functions that yield a version both go
 * through FindBuild and treat a row marked with two versions as no answer.
 */
#include "macos/sources/described/facts/BuildVersions.h"

namespace macos::described {

const BuildRow* FindBuild(std::string_view build) {
    // A few hundred rows, looked through once for each file that states a build.
    for (size_t i = 0; i < kBuildRowCount; ++i)
        if (build == kBuildRows[i].build) return &kBuildRows[i];
    return nullptr;
}

const BuildRow* BuildRowOnLine(uint32_t line) {
    for (size_t i = 0; i < kBuildRowCount; ++i)
        if (kBuildRows[i].line == line) return &kBuildRows[i];
    return nullptr;
}

std::optional<VersionNumbers> VersionOfBuild(std::string_view build) {
    const BuildRow* row = FindBuild(build);
    if (!row || row->twoVersions) return std::nullopt;
    return row->version;
}

void VersionFromBuild(Imported& file) {
    // A build outranks a kernel release or Darwin major number and yields to a product version; a
    // second call finds the rank already at Build and changes nothing.
    if (!file.build || file.versionOrigin >= VersionOrigin::Build) return;
    const BuildRow* row = FindBuild(file.build->build);
    if (!row || row->twoVersions) return;
    Machine& machine = file.machine;
    // All origins are dropped first and given back below only to selectors the machine then holds,
    // so no origin is left without a value.
    for (OSType selector : kVersionSelectors) machine.origins.gestalt.erase(selector);
    SetVersionSelectors(machine, row->version);
    Origin origin = AtLine(file.build->line);
    origin.item = row->line;
    for (OSType selector : kVersionSelectors)
        if (machine.gestalt.count(selector)) machine.origins.gestalt[selector] = origin;
    file.versionOrigin = VersionOrigin::Build;
}

}  // namespace macos::described
