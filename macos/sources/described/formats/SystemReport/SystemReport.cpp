#include "macos/sources/described/formats/SystemReport/SystemReport.h"

#include <algorithm>
#include <cstdint>

#include "macos/sources/described/facts/GestaltFacts.h"
#include "codecs/HexBytes.h"
#include "macos/sources/described/facts/OriginStamps.h"
#include "macos/sources/described/formats/TextLines.h"
#include "macos/sources/described/facts/VersionFacts.h"

namespace macos::described {
namespace {

const ReportValue* Stated(const SystemReport& report, ReportFact fact) {
    const auto& value = report.facts[size_t(fact)];
    return value ? &*value : nullptr;
}

// Blanks, tabs and line ends at either end are not the value's, in either form: the text form
// ends a value at its line's end, and the XML form keeps the line ends of a string written over
// several lines.
std::string_view TrimValue(std::string_view text) {
    auto edge = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && edge(text.front())) text.remove_prefix(1);
    while (!text.empty() && edge(text.back())) text.remove_suffix(1);
    return text;
}

void Warn(Imported& out, const ReportValue& value, std::string_view what,
          std::string_view why = "cannot be read") {
    std::string shown = Excerpt(TrimValue(value.text));
    out.warnings.push_back({value.line, std::string(what) + ": \"" + shown + "\" " +
                                            std::string(why) + ", skipped"});
}

// A value that is text (a serial, a name), trimmed; none, with a warning, where what is left
// holds a NUL or a line end: the report's value was cut there or two ran together, and neither
// part is the fact.
std::optional<std::string> TextOf(Imported& out, const ReportValue& value, std::string_view what,
                                  std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        Warn(out, value, what, "holds a NUL");
        return std::nullopt;
    }
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        Warn(out, value, what, "holds a line end");
        return std::nullopt;
    }
    return std::string(text);
}
std::optional<std::string> TextOf(Imported& out, const ReportValue& value, std::string_view what) {
    return TextOf(out, value, what, TrimValue(value.text));
}

// A figure as the report prints it, "2.3 GHz", "1,07 GHz", "512 MB", in the unit's multiple:
// exactly, or absent where the figure is no whole number of the multiple's base (or too large).
struct Unit {
    std::string_view name;
    uint64_t multiple;
};
std::optional<uint64_t> Figure(std::string_view text, std::initializer_list<Unit> units) {
    text = TrimValue(text);
    size_t space = text.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view number = TrimValue(text.substr(0, space)), unitName = text.substr(space + 1);
    const Unit* unit = nullptr;
    for (const auto& u : units)
        if (u.name == unitName) unit = &u;
    if (!unit || number.empty()) return std::nullopt;
    // Digits with at most one decimal point or comma; the value is whole / 10^decimals.
    uint64_t whole = 0, scale = 1;
    bool point = false;
    for (char c : number) {
        if ((c == '.' || c == ',') && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        if (whole > (UINT64_MAX - 9) / 10 || (point && scale > UINT64_MAX / 10)) return std::nullopt;
        whole = whole * 10 + uint64_t(c - '0');
        if (point) scale *= 10;
    }
    if (number.back() == '.' || number.back() == ',' || number.front() == '.' ||
        number.front() == ',')
        return std::nullopt;
    // whole * multiple / scale in lowest terms, so no product wraps on the way: whole must be a
    // multiple of what is left of the scale.
    uint64_t a = unit->multiple, b = scale;
    while (b) {
        uint64_t r = a % b;
        a = b;
        b = r;
    }
    uint64_t multiple = unit->multiple / a, divisor = scale / a;
    if (whole % divisor != 0) return std::nullopt;
    whole /= divisor;
    if (whole != 0 && multiple > UINT64_MAX / whole) return std::nullopt;
    return whole * multiple;
}

// The leading count of "8 (4 performance and 4 efficiency)", "2", or the XML's "proc 8:4:4".
std::optional<SInt32> Count(std::string_view text) {
    text = TrimValue(text);
    if (text.substr(0, 5) == "proc ") text.remove_prefix(5);
    size_t end = text.find_first_of(" :");
    auto count = WholeNumber<SInt32>(text.substr(0, end));
    if (!count || *count < 1) return std::nullopt;
    return count;
}

// A property of the platform expert device, which the report's identity facts go to (made on
// first use), with the line that states it.
void AddPlatformProperty(Imported& out, const char* key, plist::Node value, size_t line) {
    auto& entries = out.machine.ioRegistry.entries;
    auto platform = std::find_if(entries.begin(), entries.end(), [](const IORegistryEntryModel& e) {
        return e.name == "report: platform";
    });
    if (platform == entries.end()) {
        entries.push_back({"report: platform", {"IOPlatformExpertDevice", "IOService"}, {}, "",
                           false, false, {}, AtLine(line)});
        platform = entries.end() - 1;
    }
    AddProperty(*platform, key, std::move(value), AtLine(line));
}

using Apply = void (*)(const SystemReport& report, Imported& out);

struct ReportMapping {
    std::string_view reads;  // the report's labels and keys the row reads
    std::string_view fills;  // what it fills in the model
    Apply apply;
    // The fact whose line the facts it fills are given; Count: the row gives its own.
    ReportFact line = ReportFact::Count;
};

// A model identifier is a family name and two numbers, "PowerMac11,2", "Mac14,2"; anything else
// in that place (10.3 printed the model's name there) is not one.
bool IsModelIdentifier(std::string_view text) {
    size_t letters = 0;
    while (letters < text.size() && ((text[letters] >= 'A' && text[letters] <= 'Z') ||
                                     (text[letters] >= 'a' && text[letters] <= 'z')))
        ++letters;
    size_t comma = text.find(',');
    if (letters == 0 || comma == std::string_view::npos || comma == letters) return false;
    return WholeNumber<uint32_t>(text.substr(letters, comma - letters)) &&
           WholeNumber<uint32_t>(text.substr(comma + 1));
}

void Model(const SystemReport& report, Imported& out) {
    const ReportValue* value = Stated(report, ReportFact::ModelIdentifier);
    if (!value) return;
    std::string model(TrimValue(value->text));
    if (!IsModelIdentifier(model)) return Warn(out, *value, "Model Identifier");
    AddPlatformProperty(out, "model", PropertyData(model + '\0'), value->line);
}

template <ReportFact Fact, const char* Key, const char* Label>
void PlatformString(const SystemReport& report, Imported& out) {
    const ReportValue* value = Stated(report, Fact);
    if (!value) return;
    auto text = TextOf(out, *value, Label);
    if (!text || text->empty()) return;
    AddPlatformProperty(out, Key, PropertyString(*text), value->line);
}
constexpr char kSerialKey[] = "IOPlatformSerialNumber";
constexpr char kSerialLabel[] = "Serial Number (system)";
constexpr char kUUIDKey[] = "IOPlatformUUID";
constexpr char kUUIDLabel[] = "Hardware UUID";

// "Mac OS X 10.5.8 (9L31a)", "macOS 11.2.3 (20D91)", "Mac OS X Server 10.6.8 (10K549)": the
// first word that is a version of two or three numbers.
void SystemVersion(const SystemReport& report, Imported& out) {
    const ReportValue* value = Stated(report, ReportFact::SystemVersion);
    if (!value) return;
    std::string_view rest = value->text;
    while (!rest.empty()) {
        size_t space = rest.find(' ');
        std::string_view word = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (word.find('.') == std::string_view::npos) continue;
        if (auto version = ParseProductVersion(word)) {
            SetVersionSelectors(out.machine, *version);
            out.versionOrigin = VersionOrigin::ProductVersion;
            return;
        }
    }
    Warn(out, *value, "System Version");
}

// "Darwin 9.8.0" names the release but not its bug-fix number; used only without a System
// Version.
void KernelVersion(const SystemReport& report, Imported& out) {
    const ReportValue* value = Stated(report, ReportFact::KernelVersion);
    if (!value || Stated(report, ReportFact::SystemVersion)) return;
    std::string_view text = TrimValue(value->text);
    if (text.substr(0, 7) == "Darwin ") text.remove_prefix(7);
    auto major = DarwinMajorOf(text);
    auto version = major ? FromDarwinMajor(*major) : std::nullopt;
    if (!version) return Warn(out, *value, "Kernel Version");
    SetVersionSelectors(out.machine, *version);
    out.versionOrigin = VersionOrigin::DarwinMajor;
}

void ComputerName(const SystemReport& report, Imported& out) {
    const ReportValue* value = Stated(report, ReportFact::ComputerName);
    if (!value) return;
    auto name = TextOf(out, *value, "Computer Name");
    if (name && !name->empty()) out.machine.computerName = *name;
}

// "Full Name (short)": both names, or neither where the short one is not in parentheses at the
// end (a name alone could be either).
void UserName(const SystemReport& report, Imported& out) {
    const ReportValue* value = Stated(report, ReportFact::UserName);
    if (!value) return;
    auto whole = TextOf(out, *value, "User Name");
    if (!whole) return;
    std::string_view text = *whole;
    size_t open = text.rfind(" (");
    if (text.empty() || text.back() != ')' || open == std::string_view::npos)
        return Warn(out, *value, "User Name");
    std::string_view full = TrimValue(text.substr(0, open));
    std::string_view shortName = text.substr(open + 2, text.size() - open - 3);
    if (full.empty() || shortName.empty()) return Warn(out, *value, "User Name");
    out.machine.userFullName = std::string(full);
    out.machine.userShortName = std::string(shortName);
}

// "2 GB" and "512 MB" are 2^30 and 2^20 bytes: System Profiler counts memory in binary units.
void Memory(const SystemReport& report, Imported& out) {
    const ReportValue* value = Stated(report, ReportFact::Memory);
    if (!value) return;
    auto bytes = Figure(value->text, {{"KB", uint64_t(1) << 10},
                                      {"MB", uint64_t(1) << 20},
                                      {"GB", uint64_t(1) << 30},
                                      {"TB", uint64_t(1) << 40}});
    if (!bytes || *bytes == 0 || !SetMemorySelectors(out.machine, *bytes))
        Warn(out, *value, "Memory");
}

// The cores the report counts; "Number Of CPUs" (10.4, and PowerPC Macs) stands in where it
// shows no core count.
std::optional<SInt32> PhysicalCores(const SystemReport& report, Imported* warnings) {
    for (ReportFact fact : {ReportFact::TotalCores, ReportFact::NumberOfCPUs}) {
        const ReportValue* value = Stated(report, fact);
        if (!value) continue;
        auto count = Count(value->text);
        if (!count && warnings)
            Warn(*warnings, *value,
                 fact == ReportFact::TotalCores ? "Total Number of Cores" : "Number Of CPUs");
        return count;
    }
    return std::nullopt;
}

void Cores(const SystemReport& report, Imported& out) {
    if (auto cores = PhysicalCores(report, &out))
        out.machine.sysctlIntegers["hw.physicalcpu"] = *cores;
}

// Two threads a core where the report says Hyper-Threading is on, one where it says off or where
// the processor is a PowerPC (none runs two threads a core); where it says nothing, the count of
// threads is not known.
void LogicalProcessors(const SystemReport& report, Imported& out) {
    auto cores = PhysicalCores(report, nullptr);
    if (!cores) return;
    std::optional<SInt32> threadsPerCore;
    if (const ReportValue* htt = Stated(report, ReportFact::HyperThreading)) {
        std::string_view state = TrimValue(htt->text);
        if (SameLabel(state, "Enabled") || state == "htt_enabled") threadsPerCore = 2;
        else if (SameLabel(state, "Disabled") || state == "htt_disabled") threadsPerCore = 1;
        else Warn(out, *htt, "Hyper-Threading Technology");
    }
    if (!threadsPerCore)
        if (const ReportValue* name = Stated(report, ReportFact::ProcessorName))
            if (TrimValue(name->text).substr(0, 8) == "PowerPC ") threadsPerCore = 1;
    if (!threadsPerCore || *cores > INT32_MAX / *threadsPerCore) return;
    SInt32 logical = *cores * *threadsPerCore;
    out.machine.sysctlIntegers["hw.logicalcpu"] = logical;
    out.machine.sysctlIntegers["hw.ncpu"] = logical;
    out.machine.mpProcessors = UInt32(logical);
}

template <ReportFact Fact, OSType Megahertz, OSType Hertz>
void Clock(const SystemReport& report, Imported& out) {
    const ReportValue* value = Stated(report, Fact);
    if (!value) return;
    auto hertz = Figure(value->text, {{"MHz", 1000000}, {"GHz", 1000000000}});
    if (!hertz || *hertz == 0 || !SetClockSelectors(out.machine, Megahertz, Hertz, *hertz))
        Warn(out, *value, Fact == ReportFact::BusSpeed ? "Bus Speed" : "Processor Speed");
}

// "00:14:51:61:ef:08" as its six bytes.
std::optional<std::string> AddressBytes(std::string_view text) {
    text = TrimValue(text);
    if (text.size() != 17) return std::nullopt;
    std::string hex;
    for (size_t i = 0; i < text.size(); i += 3) {
        if (i + 2 < text.size() && text[i + 2] != ':') return std::nullopt;
        hex.append(text.substr(i, 2));
    }
    return codecs::BytesOfHex(hex);
}

// The built-in interface the registry marks primary is en0; its address, where the report gives
// one, is its controller's. No address for en0: no primary interface.
void PrimaryInterface(const SystemReport& report, Imported& out) {
    for (const auto& given : report.addresses) {
        if (given.interface != "en0") continue;
        auto bytes = AddressBytes(given.address.text);
        if (!bytes) {
            Warn(out, given.address, "en0 MAC Address");
            continue;
        }
        auto& entries = out.machine.ioRegistry.entries;
        entries.push_back({"report: en0 controller",
                           {"IOEthernetController", "IONetworkController", "IOService"},
                           {{"IOMACAddress", PropertyData(*bytes)}},
                           "",
                           false,
                           false,
                           {},
                           {}});
        entries.push_back({"report: en0",
                           {"IOEthernetInterface", "IONetworkInterface", "IOService"},
                           {{"BSD Name", PropertyString("en0")},
                            {"IOPrimaryInterface", PropertyBoolean(true)}},
                           "report: en0 controller",
                           false,
                           false,
                           {},
                           {}});
        Origin line = AtLine(given.address.line);
        SetPropertyOrigin(entries[entries.size() - 2], 0, line);
        SetPropertyOrigin(entries.back(), 1, line);
        entries[entries.size() - 2].origin = entries.back().origin = line;
        return;
    }
}

std::optional<uint32_t> DiskNumber(const ReportDrive& drive) {
    if (!drive.bsdName) return std::nullopt;
    std::string_view name = TrimValue(drive.bsdName->text);
    if (name.substr(0, 4) != "disk") return std::nullopt;
    return WholeNumber<uint32_t>(name.substr(4));
}

// Inferred: the kernel numbers disks in the order their drivers register, which is the order the
// registry lists the block-storage drivers in, so drives go by disk number, then those without a
// disk (no media) in the report's order. A drive shown without a serial may be one whose serial
// the report hid (-detailLevel mini hides them), so no drive from the first such one on counts:
// a later drive's serial would stand where the hidden one belongs. For the same reason a report
// that shows no disk0 (a section of its buses alone, an optical drive at disk1) counts no drive:
// disk0 stands somewhere it does not show, and comes before every drive it does.
void DiskSerials(const SystemReport& report, Imported& out) {
    std::vector<const ReportDrive*> drives;
    for (const auto& drive : report.drives) drives.push_back(&drive);
    std::stable_sort(drives.begin(), drives.end(), [](const ReportDrive* a, const ReportDrive* b) {
        auto x = DiskNumber(*a), y = DiskNumber(*b);
        if (x && y) return *x < *y;
        return x.has_value() && !y.has_value();
    });
    if (drives.empty() || DiskNumber(*drives.front()) != std::optional<uint32_t>(0)) return;
    auto& entries = out.machine.ioRegistry.entries;
    size_t index = 0;
    for (const ReportDrive* drive : drives) {
        if (!drive->serial) break;
        // Numbered, so that a report naming one disk twice still makes entries of their own.
        std::string label = "drive " + std::to_string(index++);
        if (drive->bsdName) label += " " + std::string(TrimValue(drive->bsdName->text));
        IORegistryEntryModel device{"report: " + label, {"IOBlockStorageDevice", "IOService"},
                                    {}, "", false, false, {}, {}};
        // What a report prints for a drive that tells none is not a serial number. The serial
        // keeps the blanks it is printed with (the module answers a drive's serial spaces and
        // all); only the line ends at its ends, which the text form cannot hold, go.
        std::string_view printed = drive->serial->text;
        while (!printed.empty() && (printed.front() == '\r' || printed.front() == '\n'))
            printed.remove_prefix(1);
        while (!printed.empty() && (printed.back() == '\r' || printed.back() == '\n'))
            printed.remove_suffix(1);
        std::string_view trimmed = TrimValue(printed);
        auto serial = TextOf(out, *drive->serial, "drive Serial Number", printed);
        // A serial left out stands where a later drive's would be taken for it.
        if (!serial) break;
        if (!trimmed.empty() && trimmed != "Unknown" && trimmed != "Empty") {
            AddProperty(device, "Device Characteristics",
                        PropertyDictionary({{"Serial Number", PropertyString(*serial)}}),
                        AtLine(drive->serial->line));
        }
        device.origin = AtLine(drive->line);
        entries.push_back(std::move(device));
        entries.push_back({"report: " + label + " driver",
                           {"IOBlockStorageDriver", "IOStorage", "IOService"},
                           {},
                           "report: " + label,
                           false,
                           false,
                           {},
                           AtLine(drive->line)});
    }
}

// One row per fact, applied in this order.
const ReportMapping kMappings[] = {
    {"Model Identifier, Machine Model; machine_model", "the platform entry's \"model\"", Model},
    {"Serial Number (system), Serial Number; serial_number",
     "the platform entry's \"IOPlatformSerialNumber\"",
     PlatformString<ReportFact::SerialNumber, kSerialKey, kSerialLabel>},
    {"Hardware UUID; platform_UUID", "the platform entry's \"IOPlatformUUID\"",
     PlatformString<ReportFact::HardwareUUID, kUUIDKey, kUUIDLabel>},
    {"System Version; os_version", "Gestalt \"sys1\"..\"sys3\", \"sysv\", exactly", SystemVersion,
     ReportFact::SystemVersion},
    {"Kernel Version; kernel_version", "the same from the Darwin version, without System Version",
     KernelVersion, ReportFact::KernelVersion},
    {"Computer Name; local_host_name", "CSCopyMachineName", ComputerName,
     ReportFact::ComputerName},
    {"User Name; user_name", "CSCopyUserName, full and short", UserName, ReportFact::UserName},
    {"Memory; physical_memory", "Gestalt \"ramm\", \"ram \" and \"lram\", as hw.memsize", Memory,
     ReportFact::Memory},
    {"Total Number of Cores, else Number Of CPUs; number_processors", "sysctl hw.physicalcpu",
     Cores, ReportFact::TotalCores},
    {"the same, with Hyper-Threading Technology (platform_cpu_htt) or a PowerPC Processor Name",
     "sysctl hw.logicalcpu and hw.ncpu, MPProcessors", LogicalProcessors, ReportFact::TotalCores},
    {"Processor Speed, CPU Speed; current_processor_speed", "Gestalt \"mclk\" and \"pclk\"",
     Clock<ReportFact::ProcessorSpeed, FourCharCode("mclk"), FourCharCode("pclk")>,
     ReportFact::ProcessorSpeed},
    {"Bus Speed; bus_speed", "Gestalt \"bclm\" and \"bclk\"",
     Clock<ReportFact::BusSpeed, FourCharCode("bclm"), FourCharCode("bclk")>,
     ReportFact::BusSpeed},
    {"en0's MAC Address, in any section", "the primary Ethernet interface and its controller",
     PrimaryInterface},
    {"each drive's Serial Number and BSD Name; device_serial, bsd_name",
     "block-storage devices and drivers", DiskSerials},
};

// A fact stated again otherwise (two Hardware Overviews) keeps its first statement, with a warning
// naming both lines; a second serial number or hardware UUID is a second Mac, stated as such.
void Restatements(const SystemReport& report, Imported& out) {
    for (const auto& [fact, again] : report.restated) {
        const ReportValue& first = *report.facts[size_t(fact)];
        std::string_view was = TrimValue(first.text), is = TrimValue(again.text);
        if (was == is) continue;
        std::string label;
        for (const auto& location : ReportFactLocations())
            if (location.fact == fact) label = std::string(location.labels.front());
        std::string where = first.line ? "line " + std::to_string(first.line) : "the first statement";
        out.warnings.push_back({again.line, label + ": \"" + Excerpt(is) + "\" stated again, where " +
                                                where + " gives \"" + Excerpt(was) +
                                                "\"; the first is kept"});
        if (fact == ReportFact::SerialNumber || fact == ReportFact::HardwareUUID)
            out.identityConflicts.push_back({fact == ReportFact::SerialNumber ? "serial number" : "hardware UUID",
                                             std::string(was), std::string(is), first.line, again.line});
    }
}

}  // namespace

bool SameLabel(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

const std::vector<ReportFactLocation>& ReportFactLocations() {
    static const std::vector<ReportFactLocation> locations = {
        {ReportFact::ModelIdentifier, "Hardware Overview", {"Model Identifier", "Machine Model"},
         "SPHardwareDataType", {"machine_model"}},
        {ReportFact::SerialNumber, "Hardware Overview", {"Serial Number (system)", "Serial Number"},
         "SPHardwareDataType", {"serial_number"}},
        {ReportFact::HardwareUUID, "Hardware Overview", {"Hardware UUID"}, "SPHardwareDataType",
         {"platform_UUID"}},
        {ReportFact::SystemVersion, "System Software Overview", {"System Version"},
         "SPSoftwareDataType", {"os_version"}},
        {ReportFact::KernelVersion, "System Software Overview", {"Kernel Version"},
         "SPSoftwareDataType", {"kernel_version"}},
        // The key the label "Computer Name" prints, whatever its name says: its value is the
        // computer's name ("Mattlth_i7", which no local host name can be).
        {ReportFact::ComputerName, "System Software Overview", {"Computer Name"},
         "SPSoftwareDataType", {"local_host_name"}},
        {ReportFact::UserName, "System Software Overview", {"User Name"}, "SPSoftwareDataType",
         {"user_name"}},
        {ReportFact::Memory, "Hardware Overview", {"Memory"}, "SPHardwareDataType",
         {"physical_memory"}},
        {ReportFact::TotalCores, "Hardware Overview", {"Total Number of Cores"},
         "SPHardwareDataType", {"number_processors"}},
        {ReportFact::NumberOfCPUs, "Hardware Overview", {"Number Of CPUs"}, "SPHardwareDataType",
         {}},
        {ReportFact::ProcessorName, "Hardware Overview", {"Processor Name", "CPU Type", "Chip"},
         "SPHardwareDataType", {"cpu_type", "chip_type"}},
        {ReportFact::ProcessorSpeed, "Hardware Overview", {"Processor Speed", "CPU Speed"},
         "SPHardwareDataType", {"current_processor_speed"}},
        {ReportFact::BusSpeed, "Hardware Overview", {"Bus Speed"}, "SPHardwareDataType",
         {"bus_speed"}},
        {ReportFact::HyperThreading, "Hardware Overview", {"Hyper-Threading Technology"},
         "SPHardwareDataType", {"platform_cpu_htt"}},
    };
    return locations;
}

ReportFact FactOfLabel(std::string_view section, std::string_view label) {
    for (const auto& location : ReportFactLocations()) {
        if (!SameLabel(location.section, section)) continue;
        for (std::string_view known : location.labels)
            if (SameLabel(known, label)) return location.fact;
    }
    return ReportFact::Count;
}

ReportFact FactOfKey(std::string_view dataType, std::string_view key) {
    for (const auto& location : ReportFactLocations()) {
        if (location.dataType != dataType) continue;
        for (std::string_view known : location.keys)
            if (known == key) return location.fact;
    }
    return ReportFact::Count;
}

Imported FromSystemReport(SystemReport report) {
    Imported out;
    out.lossy = true;
    for (const auto& row : kMappings) {
        if (row.line == ReportFact::Count) {
            row.apply(report, out);
            continue;
        }
        FactsBefore before(out.machine);
        row.apply(report, out);
        // The cores stand where "Total Number of Cores" is, else "Number Of CPUs".
        const ReportValue* value = Stated(report, row.line);
        if (!value && row.line == ReportFact::TotalCores)
            value = Stated(report, ReportFact::NumberOfCPUs);
        if (value) StampChanged(before, out.machine, AtLine(value->line));
    }
    Restatements(report, out);
    for (auto& warning : report.warnings) out.warnings.push_back(std::move(warning));
    std::stable_sort(
        out.warnings.begin(), out.warnings.end(),
        [](const SourceWarning& a, const SourceWarning& b) { return a.line < b.line; });
    return out;
}

}  // namespace macos::described
