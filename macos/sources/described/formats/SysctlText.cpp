#include "macos/sources/described/formats/SysctlText.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "macos/sources/described/facts/BuildVersions.h"
#include "macos/sources/described/facts/GestaltFacts.h"
#include "macos/sources/described/facts/PlatformEntry.h"
#include "macos/sources/described/facts/OriginStamps.h"
#include "macos/sources/described/formats/TextLines.h"
#include "macos/sources/described/facts/VersionFacts.h"

namespace macos::described {
namespace {

struct Stated {
    std::string value;
    size_t line = 0;
};
using Statements = std::map<std::string, Stated, std::less<>>;

// Applies one mapping; false when the value cannot be read.
using Apply = bool (*)(Imported& out, std::string_view value, const Statements& all);

struct SysctlMapping {
    std::string_view name;  // the sysctl name the row reads
    std::string_view fact;  // what it fills, for the reader of this table
    Apply apply;
};

std::optional<uint64_t> Unsigned(std::string_view value) {
    return WholeNumber<uint64_t>(TrimBlanks(value));
}
// A count, a clock or a size: 0 is no answer, any more than a negative number is.
std::optional<uint64_t> Positive(std::string_view value) {
    auto number = Unsigned(value);
    if (!number || *number == 0) return std::nullopt;
    return number;
}

// The processor counts, each at least 1.
template <const char* Name>
bool SysctlInteger(Imported& out, std::string_view value, const Statements&) {
    auto number = Positive(value);
    if (!number || *number > uint64_t(INT32_MAX)) return false;
    out.machine.sysctlIntegers[Name] = SInt32(*number);
    return true;
}
constexpr char kNCPU[] = "hw.ncpu";
constexpr char kPhysicalCPU[] = "hw.physicalcpu";
constexpr char kLogicalCPU[] = "hw.logicalcpu";

bool Processors(Imported& out, std::string_view value, const Statements&) {
    auto number = Positive(value);
    if (!number || *number > UINT32_MAX) return false;
    out.machine.mpProcessors = UInt32(*number);
    return true;
}

// Megahertz to the nearest, as the 16-bit answer of the processor services.
std::optional<SInt16> ServiceMegahertz(std::string_view value) {
    auto hertz = Positive(value);
    if (!hertz || *hertz < 500000 || *hertz / 1000000 > 32767) return std::nullopt;
    return SInt16((*hertz + 500000) / 1000000);
}
bool CurrentMHz(Imported& out, std::string_view value, const Statements&) {
    return (out.machine.currentProcessorMHz = ServiceMegahertz(value)).has_value();
}
bool MaximumMHz(Imported& out, std::string_view value, const Statements&) {
    return (out.machine.maximumProcessorMHz = ServiceMegahertz(value)).has_value();
}
bool MinimumMHz(Imported& out, std::string_view value, const Statements&) {
    return (out.machine.minimumProcessorMHz = ServiceMegahertz(value)).has_value();
}

// A clock in hertz as a megahertz selector (to the nearest) and a hertz selector; the hertz one
// only where the figure fits its 32-bit word, as the live source does.
template <OSType Megahertz, OSType Hertz>
bool Clock(Imported& out, std::string_view value, const Statements&) {
    auto hertz = Positive(value);
    return hertz && SetClockSelectors(out.machine, Megahertz, Hertz, *hertz);
}

// Memory in bytes as the three memory selectors.
bool MemoryBytes(Imported& out, uint64_t bytes) { return SetMemorySelectors(out.machine, bytes); }
bool MemSize(Imported& out, std::string_view value, const Statements&) {
    auto bytes = Positive(value);
    return bytes && MemoryBytes(out, *bytes);
}
bool PhysMem(Imported& out, std::string_view value, const Statements& all) {
    if (all.count("hw.memsize")) return true;
    auto bytes = Positive(value);
    return bytes && MemoryBytes(out, *bytes);
}

bool HostName(Imported& out, std::string_view value, const Statements&) {
    out.machine.hostName = std::string(TrimBlanks(value));
    return true;
}

// The model as the platform expert device's, for a machine no ioreg capture describes.
bool Model(Imported& out, std::string_view value, const Statements& all) {
    std::string model(TrimBlanks(value));
    if (model.empty()) return false;
    IORegistryEntryModel entry = SysctlPlatformEntry(model);
    // The registry is not among the facts a step's line is given to afterwards.
    auto stated = all.find("hw.model");
    if (stated != all.end()) {
        entry.origin = AtLine(stated->second.line);
        SetPropertyOrigin(entry, 0, entry.origin);
    }
    out.machine.ioRegistry.entries.push_back(std::move(entry));
    return true;
}

bool Version(Imported& out, std::optional<VersionNumbers> version, VersionOrigin origin) {
    if (!version) return false;
    SetVersionSelectors(out.machine, *version);
    out.versionOrigin = origin;
    return true;
}
bool ProductVersion(Imported& out, std::string_view value, const Statements&) {
    return Version(out, ParseProductVersion(TrimBlanks(value)), VersionOrigin::ProductVersion);
}
bool KernelRelease(Imported& out, std::string_view value, const Statements& all) {
    if (all.count("kern.osproductversion")) return true;
    auto darwin = DarwinMajorOf(TrimBlanks(value));
    return Version(out, darwin ? FromDarwinMajor(*darwin) : std::nullopt,
                   VersionOrigin::KernelRelease);
}
// The build: the version the builds table gives it is set once every row is read, where no
// kern.osproductversion states one.
bool Build(Imported& out, std::string_view value, const Statements& all) {
    std::string build(TrimBlanks(value));
    if (build.empty()) return false;
    out.build = StatedBuild{std::move(build), all.find("kern.osversion")->second.line};
    return true;
}
// "Darwin Kernel Version 11.0.0: ..." as `uname -v` and kern.version print it.
std::optional<long> DarwinLineMajor(std::string_view line) {
    constexpr std::string_view kPrefix = "Darwin Kernel Version ";
    line = TrimBlanks(line);
    if (line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    line.remove_prefix(kPrefix.size());
    return DarwinMajorOf(line.substr(0, line.find_first_of(": ")));
}
bool KernelVersion(Imported& out, std::string_view value, const Statements& all) {
    if (all.count("kern.osproductversion") || all.count("kern.osrelease")) return true;
    auto darwin = DarwinLineMajor(value);
    return Version(out, darwin ? FromDarwinMajor(*darwin) : std::nullopt,
                   VersionOrigin::DarwinMajor);
}

// hw.cpusubtype of a PowerPC (hw.cputype 18) as the Gestalt processor type code; the type of
// any other processor has no code, so "cput" stays failed.
struct PowerPCSubtype {
    uint64_t subtype;
    SInt32 code;
};
constexpr PowerPCSubtype kPowerPCSubtypes[] = {
    {1, 0x101},   // 601
    {3, 0x103},   // 603
    {4, 0x106},   // 603e
    {5, 0x107},   // 603ev
    {6, 0x104},   // 604
    {7, 0x109},   // 604e
    {9, 0x108},   // 750 (G3)
    {10, 0x10C},  // 7400 (G4)
    // Inferred: one subtype covers the 7450, 7455, 7447 and 7447a, and another the 970, 970FX
    // and 970MP; sysctl cannot tell them apart, so the first of each family is named.
    {11, 0x110},
    {100, 0x139},
};
bool ProcessorType(Imported& out, std::string_view value, const Statements& all) {
    auto type = all.find("hw.cputype");
    if (type == all.end() || Unsigned(type->second.value) != 18u) return true;
    auto subtype = Unsigned(value);
    if (!subtype) return false;
    for (const auto& row : kPowerPCSubtypes)
        if (row.subtype == *subtype) out.machine.gestalt[FourCharCode("cput")] = {row.code, noErr};
    return true;
}

// One row per mapping, applied in this order.
constexpr SysctlMapping kMappings[] = {
    {"hw.ncpu", "sysctl hw.ncpu (CTL_HW, HW_NCPU)", SysctlInteger<kNCPU>},
    {"hw.physicalcpu", "sysctl hw.physicalcpu", SysctlInteger<kPhysicalCPU>},
    {"hw.logicalcpu", "sysctl hw.logicalcpu", SysctlInteger<kLogicalCPU>},
    {"hw.ncpu", "MPProcessors", Processors},
    // Inferred: sysctl prints the nominal clock only, which stands for the current one too.
    {"hw.cpufrequency", "CurrentProcessorSpeed", CurrentMHz},
    {"hw.cpufrequency_max", "MaximumProcessorSpeed", MaximumMHz},
    {"hw.cpufrequency_min", "MinimumProcessorSpeed", MinimumMHz},
    {"hw.cpufrequency", "Gestalt \"mclk\" and \"pclk\"",
     Clock<FourCharCode("mclk"), FourCharCode("pclk")>},
    {"hw.busfrequency", "Gestalt \"bclm\" and \"bclk\"",
     Clock<FourCharCode("bclm"), FourCharCode("bclk")>},
    // hw.memsize is the installed memory as a 64-bit count. hw.physmem is a legacy 32-bit
    // figure that stops short of it on machines with 2 GB or more, so it stands in only where
    // hw.memsize is missing. Inferred: "lram" is the installed memory, as on the live source.
    {"hw.memsize", "Gestalt \"ramm\", \"ram \" and \"lram\"", MemSize},
    {"hw.physmem", "Gestalt \"ramm\", \"ram \" and \"lram\" without hw.memsize", PhysMem},
    {"kern.hostname", "gethostname", HostName},
    {"hw.model", "the platform expert device's \"model\" where no ioreg capture gives one", Model},
    {"kern.osproductversion", "Gestalt \"sys1\"..\"sys3\", \"sysv\"", ProductVersion},
    {"kern.osrelease", "the same, from the Darwin version, without kern.osproductversion",
     KernelRelease},
    {"kern.version", "the same, from the Darwin version, without either", KernelVersion},
    {"kern.osversion", "the same, from the builds table, without kern.osproductversion", Build},
    {"hw.cpusubtype", "Gestalt \"cput\" for a PowerPC", ProcessorType},
};

bool Mapped(std::string_view name) {
    if (name == "hw.cputype") return true;  // read by the hw.cpusubtype row
    for (const auto& row : kMappings)
        if (row.name == name) return true;
    return false;
}

// "name: value", "name:", or "name = value", where a name is two or more dotted parts.
bool SplitSysctlLine(std::string_view line, std::string_view& name, std::string_view& value) {
    size_t end = 0;
    while (end < line.size()) {
        char c = line[end];
        bool part = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '%' || c == '.';
        if (!part) break;
        ++end;
    }
    name = line.substr(0, end);
    if (name.empty() || name.front() == '.' || name.back() == '.' ||
        name.find('.') == std::string_view::npos)
        return false;
    std::string_view rest = line.substr(end);
    if (rest == ":" || rest.substr(0, 2) == ": ") {
        value = rest.substr(1);
    } else if (rest.substr(0, 3) == " = ") {
        value = rest.substr(3);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool LooksLikeSysctl(std::string_view text) {
    NumberedLines lines(text);
    std::string_view line, name, value;
    bool first = true;
    while (lines.Next(line) && lines.number() <= 8) {
        if (TrimBlanks(line).empty()) continue;
        if (SplitSysctlLine(line, name, value)) return true;
        if (!first || !DarwinLineMajor(line)) return false;
        first = false;
    }
    return false;
}

Imported ReadSysctl(std::string_view text) {
    Imported out;
    Statements all;
    NumberedLines lines(text);
    std::string_view line, name, value;
    std::optional<Stated> darwinLine;
    while (lines.Next(line)) {
        if (TrimBlanks(line).empty()) continue;
        if (SplitSysctlLine(line, name, value)) {
            // Only the names a row reads are kept, so a file of many names holds little.
            if (Mapped(name)) all[std::string(name)] = Stated{std::string(value), lines.number()};
        } else if (DarwinLineMajor(line)) {
            darwinLine = Stated{std::string(line), lines.number()};
        } else {
            out.warnings.push_back({lines.number(), "not a sysctl line, skipped"});
        }
    }
    // A `uname -v` line says what kern.version says, and yields to it.
    if (darwinLine && !all.count("kern.version")) all["kern.version"] = *darwinLine;
    std::set<size_t> warned;
    for (const auto& row : kMappings) {
        auto stated = all.find(row.name);
        if (stated == all.end()) continue;
        FactsBefore before(out.machine);
        bool applied = row.apply(out, stated->second.value, all);
        StampChanged(before, out.machine, AtLine(stated->second.line));
        if (applied || !warned.insert(stated->second.line).second) continue;
        std::string shown = Excerpt(TrimBlanks(stated->second.value));
        out.warnings.push_back({stated->second.line, std::string(row.name) + ": \"" + shown +
                                                         "\" cannot be read, skipped"});
    }
    VersionFromBuild(out);
    std::stable_sort(
        out.warnings.begin(), out.warnings.end(),
        [](const SourceWarning& a, const SourceWarning& b) { return a.line < b.line; });
    return out;
}

}  // namespace macos::described
