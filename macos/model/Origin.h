// Where a fact of the machine model came from: a line of a captured text, a key of a machine
// file, a file the live machine read, or a kernel call. Records are a few numbers, filled when a
// source puts its facts in the model; the names they point to are kept once per source in a
// table, and no text is made of them until someone asks (see OriginText).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "macos/types/MacTypes.h"

namespace macos {

enum class OriginKind : uint8_t {
    NotGiven,     // no source gives the fact
    CaptureLine,  // a line of a captured text (ioreg, sysctl, sw_vers, vm_stat, System Report)
    MachineFile,  // a key of a machine file, at its line
    LiveFile,     // a file the live machine read (at a line, where one line gives the fact)
    KernelCall,   // a call the live machine made (sysinfo, gethostname, getpwuid_r, fontconfig)
};

struct Origin {
    OriginKind kind = OriginKind::NotGiven;
    // The line stood cut at this many columns where it was captured (ioreg -l at a terminal's
    // width), so the fact may be only the start of what the Mac held; 0: the line was whole.
    uint16_t cutAt = 0;
    // The file or call, as an index into FactOrigins::sources.
    uint32_t source = 0;
    // 1-based; 0: no one line gives it.
    uint32_t line = 0;
    // In a machine file, the position of the registry entry among its "entries"; on a capture's
    // line that states a build, the line of the builds table that gave the OS version (0: none).
    uint32_t item = 0;
    bool Given() const { return kind != OriginKind::NotGiven; }
};
// A registry holds one of these a property: it stays as small as its numbers.
static_assert(sizeof(Origin) == 16, "an origin is four words");

// The facts of the model that are one value each, besides the Gestalt selectors, sysctl names,
// files and registry properties, which have their own keys.
enum class SingleFact : uint8_t {
    PageSize,
    FreePages,
    MPProcessors,
    CurrentProcessorMHz,
    MaximumProcessorMHz,
    MinimumProcessorMHz,
    UserFullName,
    UserShortName,
    ComputerName,
    HostName,
    SystemFont,
    Count
};

// The origins of a machine's facts, by fact; a fact with no record here has none given. Each
// registry entry keeps its properties' origins beside them (IORegistryEntryModel).
struct FactOrigins {
    // The names the records point to: file paths, or the names of kernel calls.
    std::vector<std::string> sources;
    std::map<OSType, Origin> gestalt;
    std::map<std::string, Origin> sysctl;
    std::map<SingleFact, Origin> single;
    std::map<std::string, Origin> files;
    // Where a later file replaced a fact an earlier one stated with another value (the merge of
    // files, key by key): the statement replaced, by key. Empty, at no cost, while no file
    // replaces another's value.
    std::map<OSType, Origin> replacedGestalt;
    std::map<std::string, Origin> replacedSysctl;
    std::map<SingleFact, Origin> replacedSingle;

    Origin& Of(SingleFact fact) { return single[fact]; }
    Origin Of(SingleFact fact) const {
        auto found = single.find(fact);
        return found == single.end() ? Origin{} : found->second;
    }
    // The index of a name in sources, added when it is not there yet.
    uint32_t Source(const std::string& name);
    // A record for a file the live machine read (at a line) or a call it made.
    Origin Live(OriginKind kind, const std::string& name, size_t line = 0);
};

// An origin from one line of the text being read; its source is stamped when the text's file is
// known.
inline Origin AtLine(size_t line, uint16_t cutAt = 0) {
    return {OriginKind::CaptureLine, cutAt, 0, uint32_t(line), 0};
}

}  // namespace macos
