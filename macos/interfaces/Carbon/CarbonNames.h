// The Carbon Core name calls: the current user's full or short name and the computer name, each
// a new Core Foundation string that the caller owns, or null when the machine has none.
#pragma once
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"

namespace macos {

// useShortName false: the full name; true: the short (account) name.
CFStringRef CSCopyUserName(Boolean useShortName);
CFStringRef CSCopyMachineName();

}  // namespace macos
