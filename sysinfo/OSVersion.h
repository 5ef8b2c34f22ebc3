// The operating system's name and version: text, three numbers, and predicates that say whether
// the system is at least a given release.
#pragma once
#include <cstdint>

#include "frame/HostRecords.h"

REALstring GetOSName();
REALstring GetOSVersionStr();
int32_t GetMacMajorVersion();
int32_t GetMacMinorVersion();
int32_t GetMacBugFixVersion();
bool isLeopard();       // 10.5 or later
bool isSnowLeopard();   // 10.6 or later
bool isLion();          // 10.7 or later
bool isMountainLion();  // 10.8 or later
bool isMavericks();     // 10.9 or later
bool isSyrah();         // 10.10 or later
bool isMacOSX();
