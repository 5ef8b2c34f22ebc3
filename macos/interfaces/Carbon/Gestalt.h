// The Gestalt manager: a selector and the address of a response word; a result code.
#pragma once
#include "macos/types/MacTypes.h"

namespace macos {

// Writes the selector's response and returns noErr, or returns an error and leaves the response
// as it was.
OSErr Gestalt(OSType selector, SInt32* response);

}  // namespace macos
