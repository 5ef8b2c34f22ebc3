// The names of the person and the machine: the user's full and short names, the computer name,
// the host name and a domain name. Each is a UTF-8 host string, or null when the system has none
// (an empty name is null too).
#pragma once
#include "frame/HostRecords.h"
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"

REALstring username();
REALstring shortusername();
REALstring computername();
REALstring hostname();
// Always null.
REALstring domainname();

// The computer name as a Core Foundation string that the caller releases, or null. On the first
// release of Mac OS X and its updates (system version 10.0 to 10.0.15) it is read from the system
// configuration file, with no other source; on every other system the machine-name service gives
// it.
macos::CFStringRef MoreCSCopyMachineName();
