// The machine model: every fact the Mac OS services of this layer answer from, failures included.
// Tests describe a machine and install it; without that, the first query fills the model from the
// live machine. The model grows by adding facts; a fact that is absent is a failed query.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macos/IORegistry.h"
#include "macos/MacTypes.h"

namespace macos {

// One Gestalt selector's answer: the response word and the result code (0 is success).
struct GestaltAnswer {
    SInt32 response = 0;
    OSErr result = noErr;
};

// The result code Gestalt gives for a selector the machine does not know.
constexpr OSErr gestaltUndefSelectorErr = -5551;

struct Display {
    UInt32 id = 0;
    UInt32 openGLMask = 0;
    std::string registryEntry;  // the name of its entry in the I/O Kit registry (its service port)
};

struct Renderer {
    UInt32 displayMask = 0;                 // the displays it drives
    bool contextCreatable = true;           // false: a context cannot be made on it
    std::optional<std::string> extensions;  // GL_EXTENSIONS; absent: glGetString answers null
};

struct SystemFont {
    SInt16 family = 0;
    std::string name;
};

struct Machine {
    // Gestalt selectors; a selector not listed answers gestaltUndefSelectorErr.
    std::map<OSType, GestaltAnswer> gestalt;
    // The Mach host's virtual-memory page size in bytes; absent: host_page_size fails.
    std::optional<UInt32> pageSize;
    // The free page count of the host's virtual-memory statistics; absent: host_statistics fails.
    std::optional<UInt32> freePages;

    // Processors (sysctl, the processor services), users and names, and files.
    // Integer sysctl values by name ("hw.ncpu", which the two-level name {CTL_HW, HW_NCPU} also
    // reaches, "hw.physicalcpu", "hw.logicalcpu"); a name not listed is unknown and fails.
    std::map<std::string, SInt32> sysctlIntegers;
    // What MPProcessors answers; absent: 0.
    std::optional<UInt32> mpProcessors;
    // What CurrentProcessorSpeed, MaximumProcessorSpeed and MinimumProcessorSpeed answer, in MHz;
    // absent: 0.
    std::optional<SInt16> currentProcessorMHz, maximumProcessorMHz, minimumProcessorMHz;
    // The user's full and short names (CSCopyUserName), the computer name (CSCopyMachineName),
    // as UTF-8; absent: the call answers null.
    std::optional<std::string> userFullName, userShortName, computerName;
    // The bytes gethostname copies out; absent: gethostname fails.
    std::optional<std::string> hostName;
    // The directory of this machine (an absolute path) that stands for the file-system root: a
    // path such as "/var/db/x.xml" is read below it. Absent: no file can be read.
    std::optional<std::string> fileSystemRoot;
    // Files whose contents the machine states outright, by absolute path ("/var/db/x.xml", no
    // "." or ".." component, no repeated "/"); such a file is read from here, before the root.
    std::map<std::string, std::string> files;

    // The I/O Kit registry.
    IORegistryModel ioRegistry;

    // Displays, OpenGL and fonts.
    // The active displays, in the system's order (there may be more than a caller reads).
    std::vector<Display> displays;
    // The main display's identifier; 0 (no display) when absent.
    UInt32 mainDisplay = 0;
    // The OpenGL renderers; a pixel format is chosen from the first that drives a display of the
    // requested mask. None: no pixel format can be had.
    std::vector<Renderer> renderers;
    // The system font: its family number and its name in Mac Roman (up to 255 bytes); absent:
    // family 0 with an empty name.
    std::optional<SystemFont> systemFont;
};

// Replaces the machine that every service answers from, for this process.
void InstallMachine(Machine machine);
// The machine in force; the live one until a test installs another.
std::shared_ptr<const Machine> CurrentMachine();
// A model of this Linux machine, read afresh.
Machine LiveMachine();

}  // namespace macos
