// The frame's one diagnostic: a host string written as one line to the system log and to
// standard error. No method of the module logs.
#pragma once
#include "frame/HostRecords.h"

// Writes the string's text as UTF-8 with the format "%s\n"; a null string writes an empty line.
void DebugLog(REALstring string);
