// Loading described machines: each file is read within limits, its format chosen by its content
// (a machine file, ioreg, sysctl, sw_vers or vm_stat output, a System Report as text or as XML),
// and the files are merged in the order given, the facts of a later file winning over those of
// an earlier one. A folder stands for the captures found in it.
//
// How facts merge: a single fact (a name, the page size, a processor clock, the system font)
// and each Gestalt selector, sysctl name, stated file and class chain is replaced when a later
// file states it. The OS version is one fact of four selectors ("sys1".."sys3", "sysv"), and an
// exact version is never replaced by one inferred from a Darwin version: a later file's version
// wins unless it is less exact than the one in force. Registry entries merge by name: a later
// entry replaces the earlier one of its name where that stood, and new ones follow in their
// order. A later file's displays or renderers replace the whole list, its main display and
// registry failure switches the earlier ones. A file cannot take a fact away: an empty list or a
// missing key says nothing.
//
// A System Report is lossy (it rounds, hides and reorders): its facts only fill what no exact
// source states, in whichever order the files come, and with any registry entry from an exact
// source its platform entry, interface and drives are left out whole. Between reports, the later
// one wins. An exact version from a report still replaces one inferred from a Darwin version.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macos/model/Machine.h"
#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// What one file may make the process read and hold, and how many files one load takes.
constexpr size_t kMostFileBytes = 16 * 1024 * 1024;
constexpr size_t kMostFiles = 64;
constexpr size_t kMostLoadBytes = 64 * 1024 * 1024;

enum class Format {
    Unknown,
    MachineFile,
    Ioreg,
    Sysctl,
    SwVers,
    VmStat,
    SystemProfilerText,
    SystemProfilerXml
};

// The format the text is in, judged by its content alone.
Format FormatOf(std::string_view text);
// The text read as its format, ioreg text with the class chains added to the known ones; error
// set for a text of no known format, or a capture that states no fact.
Imported ReadDescription(std::string_view text, const ClassChains& extraClasses = {});
// Adds what a later file states to what earlier files stated.
void Merge(Imported& into, Imported later);
// Adds what a lossy source states where the exact sources merged into `into` state nothing.
void FillGaps(Imported& into, Imported lossy);

// A file's whole contents, when it is a regular file of at most kMostFileBytes; else absent, with
// the reason in error. Never blocks on a device or a pipe.
std::optional<std::string> ReadBoundedFile(const std::string& path, std::string& error);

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
