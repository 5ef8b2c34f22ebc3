// The I/O Kit class chains that the registry searches depend on. A capture names an entry's own
// class only; the superclasses come from a table of known classes, from a machine file, or from
// what the entry carries.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "macos/plist/PropertyListXML.h"

namespace macos::described {

// A class, and its superclasses, nearest first.
using ClassChains = std::map<std::string, std::vector<std::string>>;

// The classes this system knows: platform experts, network interfaces and controllers,
// block-storage drivers and devices, framebuffers and displays.
const ClassChains& KnownClassChains();

// The class chain of an entry: its own class, then its superclasses from `extra` (a machine
// file's table, which wins) or the known table; for a class in neither, from the rules over the
// properties the entry carries; else the class alone.
std::vector<std::string> ClassChain(
    const std::string& ownClass, const std::vector<std::pair<std::string, plist::Node>>& properties,
    const ClassChains& extra);

}  // namespace macos::described
