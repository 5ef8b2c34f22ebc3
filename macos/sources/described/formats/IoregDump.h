// What both forms of ioreg's printing (the text of `ioreg -l` and the property list of
// `ioreg -a`) are read into, and what is made of it the same way for both: the entries' names,
// the displays their framebuffers drive, the console user and the Darwin version from the root,
// and the facts of the whole. One place for it, so that the two forms cannot answer apart.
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
    // In dump order. Names are unique: the printed name and "id 0x…" where the dump gives ids,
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

// An entry's name in the registry: the name ioreg prints ("name@location"), then " id 0x…" (as
// ioreg prints the id: lowercase hexadecimal) where the dump gives one, else " #" and its
// position among the entries from 1.
std::string IoregEntryName(std::string_view printedName, const std::optional<std::string>& id,
                           size_t position);

// What is read once all entries are: each entry's class chain (from its class, its properties and
// `extra`), the displays, and the console user and Darwin version of the root. Returns false
// where more framebuffers drive a display than the plugin looks at (the first 32 are kept), for
// the reader to warn of.
bool FinishIoregDump(IoregDump& dump, const ClassChains& extra);

// The dump as facts: its entries and displays, the first display as the main one, the console
// user's names, and the release its kernel's Darwin version names.
Imported ImportIoreg(IoregDump dump);

}  // namespace macos::described
