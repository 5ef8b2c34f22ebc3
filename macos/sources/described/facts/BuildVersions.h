// The OS version of a build a Mac states ("11A511", "23E224"), from the table of public builds
// (data/macos-builds.tsv, written into rows at build time: see cmake/BuildVersions.cmake). A build
// is an exact version, bug-fix number included, where the table holds it once; its letters alone
// tell nothing, so a build the table does not hold, or gives two versions, gives none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "macos/sources/described/facts/Imported.h"
#include "macos/sources/described/facts/VersionFacts.h"

namespace macos::described {

struct BuildRow {
    const char* build;
    VersionNumbers version;
    bool twoVersions;  // the table's sources disagree on its version: it is not used
    uint32_t line;     // its line in data/macos-builds.tsv, the header being line 1
};
// The generated rows, one a build, in the table's order.
extern const BuildRow kBuildRows[];
extern const size_t kBuildRowCount;

// The table's name, as explanations cite it.
constexpr std::string_view kBuildsTable = "macos-builds.tsv";

// The row of a build, compared exactly; null for a build the table does not hold.
const BuildRow* FindBuild(std::string_view build);
// The row on that line of the table; null for any other line.
const BuildRow* BuildRowOnLine(uint32_t line);
// The version the table gives a build; absent where it holds none, or two.
std::optional<VersionNumbers> VersionOfBuild(std::string_view build);

// Gives a file that states a build, and no version as exact as the table's, the table's version,
// each selector's origin the build's line with the table's line as its item.
void VersionFromBuild(Imported& file);

}  // namespace macos::described
