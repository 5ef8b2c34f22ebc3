// The machine file: one JSON object that states any fact of the machine model, failures
// included, so a machine can be written down, mailed, edited and loaded again. Every key is
// optional; a fact that is absent is a failed query, as in the model. Strings are Unicode text;
// bytes that are not text go in data values, {"data": "<hex>"}. The reader is strict: a key it
// does not know is a warning, a value of the wrong type or range an error that names the line.
// Relies on nlohmann-json; a pure converter between text and the model.
#pragma once
#include <string>
#include <string_view>

#include "macos/model/Machine.h"
#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// Nesting deeper than this is refused: no machine needs it, and a reader must not recurse
// without end on a hostile file.
constexpr size_t kMachineFileDepth = 64;
// And more values than this (the Mac mini's registry takes some 30,000) are refused, so a small
// file of empty arrays cannot make the reader hold a tree many times its size.
constexpr size_t kMachineFileValues = 500000;

// Whether the text is meant as a machine file: a JSON object (past a UTF-8 byte-order mark and
// blanks) of no key, or one of whose top-level keys in its first 64 KiB is a machine file's.
bool LooksLikeMachineFile(std::string_view text);
// Whether a top-level key of an object is one a machine file holds.
bool IsMachineFileKey(std::string_view key);
// The facts the file states; error set when it is not a machine file that can be read.
Imported ReadMachineFile(std::string_view text);
// The machine as a machine file, keys in a fixed order, absent facts left out. Reading it back
// gives the same machine; ioKitClasses, when given, are written under their own key.
// The key a machine file writes a Gestalt selector under: its four characters, or "0x" and eight
// hexadecimal digits where one of them is not printable ASCII.
std::string SelectorKey(OSType code);
std::string WriteMachineFile(const Machine& machine, const ClassChains& ioKitClasses = {});

}  // namespace macos::described
