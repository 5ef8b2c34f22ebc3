// Pure parser for XML property lists (the format of the system configuration
// file), turning a document held in memory into a tree of plain values. The
// Core Foundation layer builds its objects from this tree; nothing here opens
// files or touches the machine model. Relies only on the C++ standard library.
#ifndef MACOS_PROPERTYLISTXML_H
#define MACOS_PROPERTYLISTXML_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macos/plist/PropertyListNode.h"

namespace macos::plist {

// Parses a whole document: optional BOM, XML declaration and DOCTYPE,
// comments and whitespace between elements, and one <plist> root holding
// exactly one value. Returns nullopt for anything malformed (unknown or
// mismatched elements, stray text, bad entities, truncation, duplicate keys,
// nesting deeper than 256 containers, bytes that are not UTF-8, ...).
// Never throws.
std::optional<Node> ParseXMLPropertyList(std::string_view document);

// The 1-based line of each dictionary key's <key> tag, in the order a walk meets the keys that
// takes a dictionary's entries in turn and goes through each entry's value before the next key
// (the order of the document). Kept beside the nodes, four bytes a key, so that a node stays 16
// bytes for the readers that ask for no lines.
using KeyLines = std::vector<uint32_t>;
// As above, and where the document reads, the lines of its keys in `keyLines` (cleared first).
std::optional<Node> ParseXMLPropertyList(std::string_view document, KeyLines& keyLines);

// The items of a document whose root is an array, as far as the document is
// whole: what a cut or damaged file still holds.
struct ArrayPrefix {
    std::vector<Node> items;  // the root array's items before the first that cannot be read
    bool whole = false;       // the whole document reads (ParseXMLPropertyList accepts it)
    size_t stopLine = 0;      // 1-based line where reading stopped; 0 when whole
};
// Reads as ParseXMLPropertyList does, but a document that breaks off (cut
// short, a malformed item, bytes that are not UTF-8 from some point on) keeps
// the items before the break. Returns nullopt where no <plist> root holding an
// <array> starts. Never throws.
std::optional<ArrayPrefix> ParseXMLPropertyListArrayPrefix(std::string_view document);

}  // namespace macos::plist

#endif  // MACOS_PROPERTYLISTXML_H
