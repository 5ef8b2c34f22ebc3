// Loading described machines: each file is read within limits, its format chosen by its content
// (the table of formats), and the files are merged in the order given (Merge.h), the facts of a
// later file winning over those of an earlier one, a lossy report only filling gaps. A folder
// stands for the captures found in it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macos/model/Machine.h"
#include "macos/sources/described/assembly/CaptureFiles.h"
#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// How many files one load takes, and how many bytes they may hold together (each file within
// CaptureFiles.h's kMostFileBytes).
constexpr size_t kMostFiles = 64;
constexpr size_t kMostLoadBytes = 64 * 1024 * 1024;

// The text read as its format, ioreg text with the class chains added to the known ones; error
// set for a text of no known format, or a capture that states no fact.
Imported ReadDescription(std::string_view text, const ClassChains& extraClasses = {});

struct LoadedMachine {
    Machine machine;
    ClassChains ioKitClasses;
    // One line each, "FILE:LINE: message", for the parts that were skipped.
    std::vector<std::string> warnings;
    // Set when a file cannot be loaded at all: one line naming it (and its line), and then
    // nothing is loaded.
    std::optional<std::string> error;
};

// Reads and merges the files in order ("-": standard input), folding each file's warnings of one
// kind into one line and adding a line for each identifying fact two files state otherwise. A
// folder named among them stands for every file below it (a few levels down, links not followed)
// whose content is of a known format, in the order of their paths; its other files are passed
// over, and a file that looks like a capture but cannot be read is a warning. A folder holding no
// such file cannot be loaded.
LoadedMachine LoadMachineFiles(const std::vector<std::string>& paths);

}  // namespace macos::described
