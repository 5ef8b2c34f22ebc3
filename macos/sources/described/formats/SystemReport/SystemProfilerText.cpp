#include "macos/sources/described/formats/SystemReport/SystemProfilerText.h"

#include <cstdint>

#include "codecs/Utf8.h"
#include "macos/sources/described/formats/TextLines.h"

namespace macos::described {
namespace {

// A section nests as deep as this; a deeper title is read as a plain line of its section.
constexpr size_t kDeepestSection = 64;

bool OneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (SameLabel(text, name)) return true;
    return false;
}

// The titles System Profiler gives its data types at the left margin; a text whose first titles
// there include none of them is not a report.
constexpr std::string_view kDataTypeTitles[] = {
    "Accessibility", "AirPort", "AirPort Card", "Applications", "ATA", "Audio",
    "Audio (Built In)", "Bluetooth", "Camera", "Card Reader", "Developer", "Diagnostics",
    "Disabled Software", "Disc Burning", "Ethernet Cards", "Extensions", "Fibre Channel",
    "FireWire", "Firewall", "Fonts", "Frameworks", "Graphics/Displays", "Hardware",
    "Hardware RAID", "Installations", "Locations", "Logs", "Managed Client", "Memory", "Modems",
    "Network", "Network Volumes", "NVMExpress", "Parallel ATA", "Parallel SCSI", "PCI",
    "PCI Cards", "Power", "Preference Panes", "Printer Software", "Printers", "Profiles",
    "SAS", "SATA", "SATA/SATA Express", "Serial-ATA", "Software", "SPI", "Startup Items",
    "Storage", "Sync Services", "Thunderbolt", "Thunderbolt/USB4", "Universal Access", "USB",
    "Volumes", "Wi-Fi", "WWAN",
};

// Storage buses whose every device entry is a drive, and those (removable media, adapters)
// where only an entry holding a whole disk is one.
bool IsDriveBus(std::string_view top) {
    return OneOf(top, {"ATA", "Parallel ATA", "Serial-ATA", "SATA", "SATA/SATA Express", "SAS",
                       "Parallel SCSI", "NVMExpress", "Fibre Channel"});
}
bool IsAdapterBus(std::string_view top) { return OneOf(top, {"USB", "FireWire", "Card Reader"}); }

// "disk0", not a slice such as "disk0s2".
bool IsWholeDisk(std::string_view name) {
    return name.size() > 4 && name.substr(0, 4) == "disk" &&
           WholeNumber<uint32_t>(name.substr(4)).has_value();
}

// A BSD network interface name: letters then a unit number ("en0", "fw0", "bridge0").
bool IsInterfaceName(std::string_view name) {
    size_t letters = 0;
    while (letters < name.size() && name[letters] >= 'a' && name[letters] <= 'z') ++letters;
    return letters > 0 && letters < name.size() && name.substr(0, 4) != "disk" &&
           WholeNumber<uint32_t>(name.substr(letters)).has_value();
}

struct Field {
    std::string_view label, value;
    size_t line;
};

struct Section {
    std::string_view title;
    size_t line = 0;
    size_t indent = 0;
    size_t parent = SIZE_MAX;  // SIZE_MAX: a data type at the left margin
    size_t top = 0;            // the data type it is in
    std::vector<Field> fields;
};

// A line's parts: its indent, and either a title ("Hardware Overview:") or a field ("Memory: 2
// GB", "Media Options: "); false for any other line.
bool SplitLine(std::string_view line, size_t& indent, bool& title, std::string_view& label,
               std::string_view& value) {
    indent = 0;
    while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) ++indent;
    std::string_view content = line.substr(indent);
    size_t separator = content.find(": ");
    if (separator != std::string_view::npos) {
        title = false;
        label = TrimBlanks(content.substr(0, separator));
        value = content.substr(separator + 2);
        return !label.empty();
    }
    content = TrimBlanks(content);
    if (content.size() < 2 || content.back() != ':') return false;
    title = true;
    label = content.substr(0, content.size() - 1);
    value = {};
    return true;
}

const Field* FieldOf(const Section& section, std::initializer_list<std::string_view> labels) {
    for (const auto& field : section.fields)
        if (OneOf(field.label, labels)) return &field;
    return nullptr;
}

ReportValue Value(const Field& field) { return {std::string(field.value), field.line}; }

// The interface a section speaks of: its title ("en1:" under Wi-Fi's interfaces) or its BSD
// name (a network service's "BSD Device Name", an Ethernet card's "BSD name").
std::optional<std::string_view> InterfaceOf(const Section& section) {
    if (IsInterfaceName(section.title)) return section.title;
    if (const Field* name = FieldOf(section, {"BSD Device Name", "BSD Name"})) {
        std::string_view trimmed = TrimBlanks(name->value);
        if (IsInterfaceName(trimmed)) return trimmed;
    }
    return std::nullopt;
}

}  // namespace

bool LooksLikeSystemProfilerText(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    NumberedLines lines(text);
    std::string_view line, label, value;
    size_t indent = 0;
    bool title = false, first = true, known = false;
    while (lines.Next(line) && lines.number() <= 400) {
        if (TrimBlanks(line).empty()) continue;
        if (!SplitLine(line, indent, title, label, value)) return false;
        if (first && (indent != 0 || !title)) return false;
        first = false;
        if (indent == 0 && title)
            for (std::string_view known_title : kDataTypeTitles)
                known = known || SameLabel(label, known_title);
        else if (indent > 0 && known)
            return true;
    }
    return false;
}

SystemReport ReadSystemProfilerText(std::string_view text) {
    SystemReport report;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool cut = !text.empty() && text.back() != '\n' && text.back() != '\r';

    std::vector<Section> sections;
    std::vector<size_t> open;  // the sections the next line may belong to, outermost first
    NumberedLines lines(text);
    std::string_view line, label, value;
    size_t indent = 0;
    bool title = false;
    while (lines.Next(line)) {
        if (TrimBlanks(line).empty()) continue;
        if (cut && lines.number() > 0 && line.data() + line.size() == text.data() + text.size()) {
            report.warnings.push_back({lines.number(), "the report ends inside this line, skipped"});
            break;
        }
        if (!SplitLine(line, indent, title, label, value)) continue;
        if (codecs::UTF8Prefix(line) != line.size()) {
            report.warnings.push_back({lines.number(), "not UTF-8 text, skipped"});
            continue;
        }
        while (!open.empty() && sections[open.back()].indent >= indent) open.pop_back();
        if (title && open.size() < kDeepestSection) {
            Section section;
            section.title = label;
            section.line = lines.number();
            section.indent = indent;
            section.parent = open.empty() ? SIZE_MAX : open.back();
            section.top = open.empty() ? sections.size() : sections[open.front()].top;
            open.push_back(sections.size());
            sections.push_back(section);
        } else if (!title && !open.empty()) {
            sections[open.back()].fields.push_back({label, value, lines.number()});
        }
    }

    std::vector<std::pair<size_t, ReportDrive>> drives;  // by the section that holds each
    // The interface each section names, found once: a section may hold many addresses.
    std::vector<std::optional<std::string_view>> interfaces(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) interfaces[i] = InterfaceOf(sections[i]);
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& section = sections[i];
        // The overview facts, each from its own section.
        for (const auto& field : section.fields) {
            ReportFact fact = FactOfLabel(section.title, field.label);
            if (fact == ReportFact::Count) continue;
            if (!report.facts[size_t(fact)])
                report.facts[size_t(fact)] = Value(field);
            else
                report.restated.emplace_back(fact, Value(field));
        }
        // Hardware addresses, for the interface the nearest enclosing section names.
        for (const auto& field : section.fields) {
            if (!OneOf(field.label, {"MAC Address", "Hardware (MAC) Address"})) continue;
            for (size_t at = i; at != SIZE_MAX; at = sections[at].parent) {
                if (interfaces[at]) {
                    report.addresses.push_back({std::string(*interfaces[at]), Value(field)});
                    break;
                }
            }
        }
        // Drives: the device entries of a storage bus, the whole disks of an adapter.
        if (section.parent == SIZE_MAX) continue;
        std::string_view top = sections[section.top].title;
        bool driveBus = IsDriveBus(top);
        if (!driveBus && !IsAdapterBus(top)) continue;
        const Field* bsdName = FieldOf(section, {"BSD Name"});
        bool wholeDisk = bsdName && IsWholeDisk(TrimBlanks(bsdName->value));
        const Field* serial = FieldOf(section, {"Serial Number"});
        if (!wholeDisk && !(driveBus && (serial || FieldOf(section, {"Model"})))) continue;
        ReportDrive drive;
        drive.line = section.line;
        if (wholeDisk)
            drive.bsdName = ReportValue{std::string(TrimBlanks(bsdName->value)), bsdName->line};
        if (serial) drive.serial = Value(*serial);
        drives.emplace_back(i, std::move(drive));
    }
    // An entry that holds a drive below it (a SCSI target above its logical unit) is not one
    // itself. Each entry is marked once, so this is linear in the entries.
    std::vector<bool> holdsDrive(sections.size(), false);
    for (const auto& [at, drive] : drives)
        for (size_t up = sections[at].parent; up != SIZE_MAX && !holdsDrive[up];
             up = sections[up].parent)
            holdsDrive[up] = true;
    for (auto& [at, drive] : drives)
        if (!holdsDrive[at]) report.drives.push_back(std::move(drive));
    return report;
}

}  // namespace macos::described
