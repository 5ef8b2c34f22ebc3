// An identifier of the machine: the MD5 digest of a fixed prefix and four hardware facts, as 32
// upper-case hexadecimal digits.
#pragma once
#include "frame/HostRecords.h"

REALstring MachineID();  // ASCII
