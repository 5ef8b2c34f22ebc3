// The text `ioreg -l` prints (the IOService plane) read into the machine model's registry, its
// displays, the console user and the kernel's version. A pure converter over text in memory:
// nothing here opens a file.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macos/model/Machine.h"
#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/Imported.h"
#include "macos/sources/described/facts/SourceWarning.h"

namespace macos::described {

struct IoregDump {
    // In dump order. Names are unique: the printed name and "id 0x…" where the dump prints ids,
    // else the printed name and "#" with the entry's position. Parents come from the tree;
    // classes from ClassChain.
    std::vector<IORegistryEntryModel> entries;
    // One per framebuffer with an IODisplayConnect child that has a display entry below it, in
    // dump order: id index+1, OpenGL mask 1 << index, registry entry the framebuffer's name.
    std::vector<Display> displays;
    // The console user's short and full names (UTF-8), from the root's IOConsoleUsers.
    std::optional<std::string> consoleShortName, consoleFullName;
    // The Darwin major version, from the root's IOKitBuildVersion.
    std::optional<int> darwinMajor;
    // Where the root's IOConsoleUsers and IOKitBuildVersion stand (their lines, and whether each
    // was cut); not given where not printed.
    Origin consoleOrigin, versionOrigin;
    // The OS build, from the root's "OS Build Version", at its line.
    std::optional<StatedBuild> build;
    // What could not be read, by line.
    std::vector<SourceWarning> warnings;
};

// Whether the text looks like ioreg's printing of a registry plane.
bool LooksLikeIoreg(std::string_view text);

// Reads the dump; what cannot be read is skipped with a warning. Never throws.
IoregDump ReadIoreg(std::string_view text, const ClassChains& extra = {});
// The dump as facts: its entries and displays, the first display as the main one, the console
// user's names, and the release its kernel's Darwin version names.
Imported ImportIoreg(IoregDump dump);

}  // namespace macos::described
