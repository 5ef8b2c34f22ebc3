// The property list `ioreg -a` prints (`ioreg -a -l`, `ioreg -a -r -d1 -c Class`) read into the
// same registry, displays, console user and kernel version as the text of `ioreg -l` (an
// IoregDump), so that either capture of one Mac answers alike. A pure converter over text in
// memory; relies on the project's XML property-list parser.
#pragma once
#include <string_view>

#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/Imported.h"
#include "macos/sources/described/formats/IoregDump.h"

namespace macos::described {

// Whether the text is an XML property list whose top dictionary (or the first of its top array)
// holds the keys ioreg gives an entry: IORegistryEntryName, IORegistryEntryID, IOObjectClass or
// IORegistryEntryChildren. Looks at the first 64 KiB only.
bool LooksLikeIoregPlist(std::string_view text);

// Reads the entries: each dictionary an entry named as the text form names it (its
// IORegistryEntryName, "@" and its IORegistryEntryLocation where it has one, "id 0x…" from its
// IORegistryEntryID), its class its IOObjectClass, its children those of
// IORegistryEntryChildren, its other keys its properties, each with the line of its key. A
// document that does not read whole as a property list gives nothing, with a warning; what else
// cannot be read is skipped with a warning. Never throws.
IoregDump ReadIoregPlist(std::string_view text, const ClassChains& extra = {});
// The dump of ReadIoregPlist as facts (ImportIoreg).
Imported ImportIoregPlist(std::string_view text, const ClassChains& classes);

}  // namespace macos::described
