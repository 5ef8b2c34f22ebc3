// Where the command-line host finds its plugin when no --plugin names one: relative to its own
// executable, so an installed copy finds the installed plugin wherever its prefix is (and after
// the prefix is moved), and the build tree's finds the one built beside it. No path of the
// machine it was built on is kept.
#pragma once
#include <string>
#include <vector>

namespace cli {

// The places to look for an executable at `executable` (an absolute path without symbolic links,
// as /proc/self/exe gives it), in order: the installed layout, then beside the executable.
std::vector<std::string> PluginCandidates(const std::string& executable);

// The first candidate that is a regular file, for this process's executable; empty with error set
// to one line when there is none or the executable's own path cannot be read.
std::string DefaultPlugin(std::string& error);

}  // namespace cli
