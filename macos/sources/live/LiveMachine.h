// The live machine put in force or read whole: what a caller that picks the machine (the
// command-line host's --sysroot and "live", the tests) needs of the live source and no more.
#pragma once
#include <string>

#include "macos/model/Machine.h"

namespace macos {

// Makes the live machine the one in force, reading its files below the root directory ("/" for
// this machine itself; another directory holds a dump of another machine's /proc, /sys and
// /etc, and then nothing of this machine is read). Its caches start empty.
void InstallLiveMachine(const std::string& root = "/");
// Every fact of this Linux machine, read afresh by a source of its own.
Machine LiveMachine();

}  // namespace macos
