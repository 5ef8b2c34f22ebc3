// The property list `ioreg -a` prints, written from a registry as the text reader of `ioreg -l`
// gives it: so that a test can hold both forms of one capture to the same answers. Written from
// the format (entries as nested dictionaries, their children in IORegistryEntryChildren), not
// from the reader of that form.
#pragma once
#include <string>

#include "macos/sources/described/formats/IoregDump.h"

namespace testing_support {

// The entries as ioreg -a writes them: each entry a dictionary of IORegistryEntryName (the name
// up to " id 0x…" or " #n", then split at '@' into name and IORegistryEntryLocation),
// IORegistryEntryID (from "id 0x…", none where the name has none), IOObjectClass (the first of
// its classes, none where it has none), IORegistryEntryChildren (the entries whose parent it is,
// in dump order) and its properties. The top is the root's dictionary where the dump has one
// entry without a parent and of class IORegistryEntry, else an array of the entries without one.
std::string IoregPlistOf(const macos::described::IoregDump& dump);

// One value as the XML element of a property list.
std::string PlistValue(const macos::plist::Node& value);
// Text with the characters XML needs escaped written as references.
std::string PlistEscaped(const std::string& text);

}  // namespace testing_support
