// The machine model: every fact the Mac OS services of this layer answer from, failures included.
// A described machine (a test's, a machine file's) is a fixed set of facts; a source (the live
// machine) is read when a service asks, for the facts that service needs and no others. The model grows by
// adding facts; a fact that is absent is a failed query.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macos/model/IORegistry.h"
#include "macos/types/MacTypes.h"
#include "macos/model/Origin.h"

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

// The host's virtual-memory statistics besides its free pages, in pages or events, as
// host_statistics fills the words after the free page count.
struct VMStatistics {
    UInt32 active = 0, inactive = 0, wired = 0, zeroFilled = 0, reactivated = 0, pageins = 0,
           pageouts = 0, faults = 0, copyOnWriteFaults = 0, lookups = 0, hits = 0, purgeable = 0,
           purges = 0, speculative = 0;
};

// When a call made to fail on request fails: the first `successes` calls succeed, then
// `failures` calls fail (every later one by default), then calls succeed again.
struct CallFailure {
    static constexpr uint32_t kEveryLaterCall = UINT32_MAX;
    uint32_t successes = 0;
    uint32_t failures = kEveryLaterCall;
};

struct Machine {
    // Gestalt selectors; a selector not listed answers gestaltUndefSelectorErr.
    std::map<OSType, GestaltAnswer> gestalt;
    // The Mach host's virtual-memory page size in bytes; absent: host_page_size fails.
    std::optional<UInt32> pageSize;
    // The free page count of the host's virtual-memory statistics; absent: host_statistics fails.
    std::optional<UInt32> freePages;
    // The other counts of those statistics, which host_statistics fills beside the free pages.
    VMStatistics vmStatistics;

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

    // Calls that fail on request, whatever the facts, as the real system's calls fail at times
    // (memory exhausted, a kernel error, a window server that does not answer): by the call's
    // name, as the call log writes it, and when. Each fails as the system's does; the calls that
    // can fail, and how, are kCallsThatCanFail. A name of any other call is ignored.
    std::map<std::string, CallFailure> failingCalls;

    // Where each fact came from (the registry's properties keep theirs in their entries). A
    // described machine's are filled as it is read; the live machine's only when asked.
    FactOrigins origins;
};

// Hands `each` the field of every single fact, with the fact it is, in SingleFact's order: the one
// table that the merge of files, the origins of a step and the explanations go through.
template <typename Each>
void EachSingleFact(Each&& each) {
    each(&Machine::pageSize, SingleFact::PageSize);
    each(&Machine::freePages, SingleFact::FreePages);
    each(&Machine::mpProcessors, SingleFact::MPProcessors);
    each(&Machine::currentProcessorMHz, SingleFact::CurrentProcessorMHz);
    each(&Machine::maximumProcessorMHz, SingleFact::MaximumProcessorMHz);
    each(&Machine::minimumProcessorMHz, SingleFact::MinimumProcessorMHz);
    each(&Machine::userFullName, SingleFact::UserFullName);
    each(&Machine::userShortName, SingleFact::UserShortName);
    each(&Machine::computerName, SingleFact::ComputerName);
    each(&Machine::hostName, SingleFact::HostName);
    each(&Machine::systemFont, SingleFact::SystemFont);
}

// The calls that can be made to fail on request, one row each, with what the call does then.
struct FailableCall {
    const char* name;
    const char* failure;
};
constexpr FailableCall kCallsThatCanFail[] = {
    {"Gestalt", "answers gestaltUndefSelectorErr, the response untouched"},
    {"host_page_size", "answers KERN_FAILURE, the page size untouched"},
    {"host_statistics", "answers KERN_FAILURE, the record untouched"},
    {"sysctl", "answers -1 with errno ENOMEM, nothing written"},
    {"sysctlbyname", "answers -1 with errno ENOMEM, nothing written"},
    {"CSCopyUserName", "answers null"},
    {"CSCopyMachineName", "answers null"},
    {"gethostname", "answers -1 with errno EFAULT, nothing written"},
    {"calloc", "answers null: the heap is exhausted"},
    {"CFDictionaryCreateMutable", "answers null"},
    {"CFStringGetCString", "answers false, nothing written"},
    {"CFURLCreateWithFileSystemPath", "answers null"},
    {"CFURLCreateDataAndPropertiesFromResource", "answers false, no data"},
    {"CFPropertyListCreateFromXMLData", "answers null"},
    {"IOMasterPort", "answers KERN_FAILURE, no port"},
    {"IOServiceMatching", "answers null"},
    {"IOServiceGetMatchingService", "answers 0, the matching dictionary consumed"},
    {"IOServiceGetMatchingServices", "answers KERN_FAILURE, no iterator, the dictionary consumed"},
    {"IOIteratorNext", "answers 0, as at the end"},
    {"IORegistryEntryGetParentEntry", "answers kIOReturnNoDevice, no parent"},
    {"IORegistryEntryCreateCFProperty", "answers null"},
    {"IORegistryEntryCreateCFProperties", "answers kIOReturnError, no dictionary"},
    {"CGGetActiveDisplayList", "answers kCGErrorFailure, the count untouched"},
    {"CGDisplayIOServicePort", "answers MACH_PORT_NULL"},
    {"CGLChoosePixelFormat", "answers kCGLBadAlloc, no pixel format"},
    {"CGLCreateContext", "answers kCGLBadAlloc, no context"},
    {"CGLSetCurrentContext", "answers kCGLBadContext, the current context unchanged"},
    {"glGetString", "answers null"},
};

// Whether this call of the named service is one the machine in force fails on request; every
// call of a failable service asks once, and is counted. Cheap while no machine names a call.
bool FailsOnRequest(const char* call);

// The groups of facts a service can ask for. A described machine answers every group from its
// fixed facts; the live machine fills only the groups asked for, read at that moment.
enum class Facts : uint32_t {
    None = 0,
    InstalledMemory = 1u << 0,  // Gestalt "ram " and "ramm"
    LogicalMemory = 1u << 1,    // Gestalt "lram"
    PageSize = 1u << 2,         // host_page_size
    FreePages = 1u << 3,        // host_statistics
    ProcessorCount = 1u << 4,   // hw.ncpu, hw.logicalcpu, MPProcessors
    PhysicalCores = 1u << 5,    // hw.physicalcpu
    Clocks = 1u << 6,           // Gestalt "pclk", "mclk", "bclk", "bclm"; the processor speeds
    ProcessorType = 1u << 7,    // Gestalt "cput"
    UserNames = 1u << 8,        // CSCopyUserName
    ComputerName = 1u << 9,     // CSCopyMachineName
    HostName = 1u << 10,        // gethostname
    Files = 1u << 11,           // the file-system root
    Platform = 1u << 12,        // the registry's platform expert device
    Network = 1u << 13,         // the registry's network interfaces and controllers
    Storage = 1u << 14,         // the registry's block-storage devices and drivers
    Displays = 1u << 15,        // the active displays and their framebuffers in the registry
    Renderers = 1u << 16,       // the OpenGL renderers
    Font = 1u << 17,            // the system font
    Registry = Platform | Network | Storage | Displays,
    All = (1u << 18) - 1,
};
constexpr Facts operator|(Facts a, Facts b) { return Facts(uint32_t(a) | uint32_t(b)); }
constexpr bool Includes(Facts set, Facts group) { return (uint32_t(set) & uint32_t(group)) != 0; }

// Whether the facts read come with where each came from; a live machine spends nothing on
// saying so unless asked.
enum class Origins : bool { LeftOut, Given };

// A machine read when a service asks, for the facts that service needs (the live machine): the
// model holds one without knowing what it reads. What it keeps between reads belongs to it.
class MachineSource {
  public:
    virtual ~MachineSource() = default;
    // The facts that answer these groups, read now. Safe to call from several threads at once.
    virtual Machine Read(Facts wanted, Origins origins) = 0;
};

// Replaces the machine that every service answers from, for this process, by a described one.
void InstallMachine(Machine machine);
// Replaces it by a source read on every call (null: the default source, afresh).
void InstallSource(std::shared_ptr<MachineSource> source);
// The source in force until a machine or a source is installed, made when a service first asks.
// The model does not define it: the library that starts the services chooses it at link time
// (macos/sources/live/DefaultSource.cpp: the live machine at "/"), so nothing hangs on the order
// of static initialisation.
std::shared_ptr<MachineSource> DefaultSource();
// The facts of the machine in force that answer these groups; the live machine until a test
// installs another. A described machine gives all of its facts whatever is asked, with its
// origins as it was read; the live one is read afresh, with the files and calls it read when
// origins are given.
std::shared_ptr<const Machine> CurrentMachine(Facts wanted, Origins origins = Origins::LeftOut);
// Every fact of the machine in force, as a described machine: the live one read afresh, whole.
Machine DescribeMachineInForce();

}  // namespace macos
