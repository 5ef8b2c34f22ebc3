/*
 * Logs the call, honours a requested failure, then copies the model's host name.
 */
#include "macos/interfaces/libSystem/UnixNames.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

int gethostname(char* name, size_t namelen) {
    RecordCall([&] { return "gethostname(" + std::to_string(namelen) + ")"; });
    if (FailsOnRequest("gethostname")) {
        errno = EFAULT;
        return -1;
    }
    auto machine = CurrentMachine(Facts::HostName);
    if (!machine->hostName || !name) {
        errno = EFAULT;
        return -1;
    }
    const std::string& host = *machine->hostName;
    // For "studio", namelen 4 gives "stud" without a NUL, 6 the whole name still without one, and
    // 7 the name with it.
    size_t copied = host.size() < namelen ? host.size() : namelen;
    std::memcpy(name, host.data(), copied);
    if (copied < namelen) name[copied] = '\0';
    return 0;
}

}  // namespace macos
