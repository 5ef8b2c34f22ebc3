#include "macos/Gestalt.h"

#include <string>

#include "macos/CallLog.h"
#include "macos/Machine.h"

namespace macos {

static std::string SelectorText(OSType selector) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) text += char((selector >> shift) & 0xFF);
    return text + "'";
}

OSErr Gestalt(OSType selector, SInt32* response) {
    RecordCall("Gestalt(" + SelectorText(selector) + ")");
    auto machine = CurrentMachine();
    auto found = machine->gestalt.find(selector);
    if (found == machine->gestalt.end()) return gestaltUndefSelectorErr;
    if (found->second.result != noErr) return found->second.result;
    if (response) *response = found->second.response;
    return noErr;
}

}  // namespace macos
