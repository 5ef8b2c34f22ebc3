// The machine model: every fact the Mac OS services of this layer answer from, failures included.
// Tests describe a machine and install it; without that, the first query fills the model from the
// live machine. The model grows by adding facts; a fact that is absent is a failed query.
#pragma once
#include <map>
#include <memory>
#include <optional>

#include "macos/MacTypes.h"

namespace macos {

// One Gestalt selector's answer: the response word and the result code (0 is success).
struct GestaltAnswer {
    SInt32 response = 0;
    OSErr result = noErr;
};

// The result code Gestalt gives for a selector the machine does not know.
constexpr OSErr gestaltUndefSelectorErr = -5551;

struct Machine {
    // Gestalt selectors; a selector not listed answers gestaltUndefSelectorErr.
    std::map<OSType, GestaltAnswer> gestalt;
    // The Mach host's virtual-memory page size in bytes; absent: host_page_size fails.
    std::optional<UInt32> pageSize;
    // The free page count of the host's virtual-memory statistics; absent: host_statistics fails.
    std::optional<UInt32> freePages;

    // Processors (sysctl, the processor services), users and names, and files.

    // The I/O Kit registry.

    // Displays, OpenGL and fonts.
};

// Replaces the machine that every service answers from, for this process.
void InstallMachine(Machine machine);
// The machine in force; the live one until a test installs another.
std::shared_ptr<const Machine> CurrentMachine();
// A model of this Linux machine, read afresh.
Machine LiveMachine();

}  // namespace macos
