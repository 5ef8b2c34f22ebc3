#include "macos/interfaces/Carbon/CarbonNames.h"

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

static CFStringRef Copied(const std::optional<std::string>& name) {
    return name ? CFStringFromText(*name) : nullptr;
}

CFStringRef CSCopyUserName(Boolean useShortName) {
    RecordCall(useShortName ? "CSCopyUserName(true)" : "CSCopyUserName(false)");
    if (FailsOnRequest("CSCopyUserName")) return nullptr;
    auto machine = CurrentMachine(Facts::UserNames);
    return Copied(useShortName ? machine->userShortName : machine->userFullName);
}

CFStringRef CSCopyMachineName() {
    RecordCall("CSCopyMachineName()");
    if (FailsOnRequest("CSCopyMachineName")) return nullptr;
    return Copied(CurrentMachine(Facts::ComputerName)->computerName);
}

}  // namespace macos
