// The warnings of one file as the lines a person reads: one line for each warning that stands
// alone, and one line with a count and the first line number for the warnings of one kind.
#pragma once
#include <string>
#include <vector>

#include "macos/sources/described/facts/SourceWarning.h"

namespace macos::described {

// "NAME:LINE: message" for a warning alone (its kind met once), "NAME: N KIND, from line L:
// ADVICE" for a kind met N times (warnings without a kind: the same message N times, "NAME: N
// lines, from line L: message"), in the order each kind is first met.
std::vector<std::string> FoldWarnings(const std::string& name,
                                      const std::vector<SourceWarning>& warnings);

}  // namespace macos::described
