// The ledger of operating-system calls: every service of this layer records one line per call, so a
// test can assert which queries were made, in which order, and which were not.
#pragma once
#include <string>
#include <vector>

namespace macos {

void RecordCall(std::string line);
// The calls recorded since the last TakeCalls, oldest first; clears the log.
std::vector<std::string> TakeCalls();

}  // namespace macos
