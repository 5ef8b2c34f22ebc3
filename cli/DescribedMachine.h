// The command-line host's described machines: --machine FILE (repeatable) installs the machine
// the files describe before the plugin loads; --describe prints the machine in force (the live
// one without --machine) as a machine file.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace cli {

// Loads and installs the files' machine, printing its warning lines (unless quiet) and, with
// describe, the machine file. Returns the exit status when the host is to stop here (2 when a
// file cannot be loaded, 0 after describing, 4 when that could not be written), or nothing to go on.
std::optional<int> UseDescribedMachine(const std::vector<std::string>& machineFiles, bool describe,
                                       bool quiet);

}  // namespace cli
