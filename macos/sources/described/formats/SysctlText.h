// What `sysctl -a` or `sysctl hw` prints on a Mac, in either form ("name: value" and
// "name = value"), as facts of the machine model: processor counts and clocks, memory, the host
// name, the OS version and, for PowerPC, the processor type. A `uname -v` line among them gives
// the Darwin version; every other name is ignored. A pure converter from text to model.
#pragma once
#include <string_view>

#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// Whether the text starts as sysctl output: its first line is a sysctl line or a Darwin kernel
// version line, and a sysctl line comes within the first few.
bool LooksLikeSysctl(std::string_view text);
// The facts the lines state. A line that is neither a sysctl line, a Darwin line nor blank, and
// a mapped name whose value cannot be read, is a warning; later lines win over earlier ones.
Imported ReadSysctl(std::string_view text);

}  // namespace macos::described
