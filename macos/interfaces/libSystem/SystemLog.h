// The system log: NSLog formats its arguments by a Core Foundation format string and writes one
// entry; the entries can be read back, oldest first. Each call is also one line of the call log.
#pragma once
#include <string>
#include <vector>

#include "macos/interfaces/CoreFoundation/CoreFoundation.h"

namespace macos {

// printf-style conversions on the text of the format; a trailing newline ends the entry and is
// not kept in it, as the system log shows one entry per line.
void NSLog(CFStringRef format, ...);

// The entries written since the last TakeSystemLog, oldest first; clears the log.
std::vector<std::string> TakeSystemLog();

}  // namespace macos
