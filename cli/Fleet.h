// --fleet DIR...: every Mac found below the folders, one record each, in the order of their paths
// (macos/sources/described/assembly/Fleet.h finds them), answered by worker processes. The
// machine model is process-wide and the plugin keeps what it read of a machine for the life of a
// load, so a process answers one Mac at a time on a load of its own: processes, not threads, are
// what share the work. The parent lists the units, hands each to a worker as one finishes the
// last, and prints the records in path order as they come (text buffers its rows, since its
// columns are as wide as their widest cell), flagging records of one Mac and records that share
// a MachineID.
#pragma once
#include <string>
#include <vector>

#include "host/Runtime.h"

namespace cli {

enum class FleetForm { kText, kValues, kJson };

struct FleetRun {
    std::vector<std::string> dirs;
    std::vector<std::string> calls;  // checked already; none: DefaultFleetCalls
    std::string pluginPath;
    host::Settings settings;
    FleetForm form = FleetForm::kText;
    unsigned jobs = 1;
    bool quiet = false;
};

// What the records answer without CALLs: what tells one Mac from another.
const std::vector<std::string>& DefaultFleetCalls();

// Prints the records and the summary. Returns 0 when every file was read, 2 when a folder cannot
// be listed (before anything is printed) or some file or unit could not be read (every other Mac
// answered), 3 when the plugin left something wrong on a Mac, 4 when standard output could not be
// written. The process ends by SIGPIPE when the reader went away; the workers end with it, even
// when it is killed, since each asks the kernel to end it when its parent ends.
int RunFleet(const FleetRun& run);

}  // namespace cli
