// Reads a System Report's XML form with the property-list parser, as far as the document is
// whole, and finds in its data types where each fact the mapping reads is written. The keys are
// those System Profiler writes; each is seen in the MacBook Pro 8,3's report of
// tests/captures/ unless its comment says where it comes from. `_properties`, which describes the
// keys a data type may hold (their order and detail level), is never read.
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"

#include <new>
#include <optional>
#include <string>

#include "macos/plist/PropertyListXML.h"
#include "macos/sources/described/formats/PlistText.h"

namespace macos::described {
namespace {

using plist::Node;

// How far LooksLikeSystemProfilerXml reads: the declaration, the DOCTYPE and the first keys of
// the first data type (10.8 and later put `_SPCommandLineArguments` before `_dataType`).
constexpr size_t kLookBytes = 8192;

const Node* Entry(const Node& dict, std::string_view key) {
    if (dict.kind() != Node::Kind::Dict) return nullptr;
    for (const auto& [name, value] : dict.entries())
        if (name == key) return &value;
    return nullptr;
}

// The string a dictionary holds under `key`; none where it holds none or another kind.
std::optional<std::string_view> StringEntry(const Node& dict, std::string_view key) {
    const Node* value = Entry(dict, key);
    if (!value || value->kind() != Node::Kind::String) return std::nullopt;
    return value->text();
}

// The items of a data type or of an entry within one; none where `_items` is not an array.
const std::vector<Node>* Items(const Node& dict) {
    const Node* items = Entry(dict, "_items");
    return items && items->kind() == Node::Kind::Array ? &items->items() : nullptr;
}

// An overview item's facts: strings as written, integers (`number_processors`) as their decimal
// text; the first statement of each fact wins, and each later one is kept beside it.
void ReadFacts(std::string_view dataType, const Node& item, SystemReport& report) {
    if (item.kind() != Node::Kind::Dict) return;
    for (const auto& [key, value] : item.entries()) {
        ReportFact fact = FactOfKey(dataType, key);
        if (fact == ReportFact::Count) continue;
        std::optional<ReportValue> read;
        if (value.kind() == Node::Kind::String)
            read = ReportValue{std::string(value.text()), 0};
        else if (value.kind() == Node::Kind::Integer)
            read = ReportValue{std::to_string(value.integer()), 0};
        if (read && report.facts[size_t(fact)])
            report.restated.emplace_back(fact, std::move(*read));
        else if (read)
            report.facts[size_t(fact)] = std::move(*read);
        else if (report.facts[size_t(fact)])
            continue;
        else
            report.warnings.push_back({0, std::string(dataType) + " " + key +
                                              " is neither a string nor a number, skipped"});
    }
}

void AddAddress(std::optional<std::string_view> interface, std::optional<std::string_view> address,
                SystemReport& report) {
    if (interface && address)
        report.addresses.push_back({std::string(*interface), {std::string(*address), 0}});
}

// A network service: its BSD interface (`interface`) and the hardware address of its Ethernet
// settings (`Ethernet` / `MAC Address`).
void ReadNetworkService(const Node& item, SystemReport& report) {
    const Node* ethernet = Entry(item, "Ethernet");
    AddAddress(StringEntry(item, "interface"),
               ethernet ? StringEntry(*ethernet, "MAC Address") : std::nullopt, report);
}

// The Wi-Fi section's interfaces (`spairport_airport_interfaces`, each named by its BSD name).
// Their address, `spairport_wireless_mac_address`, is what later releases print as the
// interface's "MAC Address"; 10.6 prints none.
void ReadAirPort(const Node& item, SystemReport& report) {
    const Node* interfaces = Entry(item, "spairport_airport_interfaces");
    if (!interfaces || interfaces->kind() != Node::Kind::Array) return;
    for (const Node& interface : interfaces->items())
        AddAddress(StringEntry(interface, "_name"),
                   StringEntry(interface, "spairport_wireless_mac_address"), report);
}

// "disk0", not a slice ("disk0s2") or anything else.
bool IsWholeDisk(std::string_view name) {
    if (name.size() <= 4 || name.compare(0, 4, "disk") != 0) return false;
    for (size_t i = 4; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

enum class Bus {
    Storage,     // every device entry is a drive, with or without media
    Peripheral,  // only the entries with a whole disk are drives
};

struct StorageType {
    std::string_view dataType;
    Bus bus;
};
constexpr StorageType kStorageTypes[] = {
    {"SPParallelATADataType", Bus::Storage},   {"SPSerialATADataType", Bus::Storage},
    {"SPSASDataType", Bus::Storage},           {"SPParallelSCSIDataType", Bus::Storage},
    {"SPNVMeDataType", Bus::Storage},          {"SPFibreChannelDataType", Bus::Storage},
    {"SPUSBDataType", Bus::Peripheral},        {"SPFireWireDataType", Bus::Peripheral},
    {"SPCardReaderDataType", Bus::Peripheral},
};

// The serial a drive's entry shows: `device_serial` on the storage buses; a USB or FireWire
// device's own is `d_serial_num` in 10.6 (seen on the USB camera) and `serial_num` or
// `device_serial` as the sections' `_properties` name them.
std::optional<std::string_view> DriveSerial(const Node& entry, Bus bus) {
    if (auto serial = StringEntry(entry, "device_serial")) return serial;
    if (bus == Bus::Storage) return std::nullopt;
    if (auto serial = StringEntry(entry, "serial_num")) return serial;
    return StringEntry(entry, "d_serial_num");
}

bool IsDrive(const Node& entry, Bus bus) {
    auto bsdName = StringEntry(entry, "bsd_name");
    if (bsdName && IsWholeDisk(*bsdName)) return true;
    return bus == Bus::Storage && (Entry(entry, "device_model") || Entry(entry, "device_serial"));
}

// The entries below `items`, depth first in document order. An entry is a drive where it is one
// and holds none: a SCSI target shows the model of the logical unit below it, which is the drive.
// Volumes (`volumes`) are slices of a drive and are not walked. Returns whether a drive was found.
bool WalkDrives(const std::vector<Node>& items, Bus bus, SystemReport& report) {
    bool found = false;
    for (const Node& entry : items) {
        if (entry.kind() != Node::Kind::Dict) continue;
        const std::vector<Node>* below = Items(entry);
        if (below && WalkDrives(*below, bus, report)) {
            found = true;
            continue;
        }
        if (!IsDrive(entry, bus)) continue;
        ReportDrive drive;
        auto bsdName = StringEntry(entry, "bsd_name");
        if (bsdName && IsWholeDisk(*bsdName)) drive.bsdName = ReportValue{std::string(*bsdName), 0};
        if (auto serial = DriveSerial(entry, bus)) drive.serial = ReportValue{std::string(*serial), 0};
        report.drives.push_back(std::move(drive));
        found = true;
    }
    return found;
}

void ReadDataType(const Node& section, SystemReport& report) {
    auto dataType = StringEntry(section, "_dataType");
    const std::vector<Node>* items = Items(section);
    if (!dataType || !items) return;
    if (*dataType == "SPHardwareDataType" || *dataType == "SPSoftwareDataType") {
        for (const Node& item : *items) ReadFacts(*dataType, item, report);
    } else if (*dataType == "SPNetworkDataType") {
        for (const Node& item : *items) ReadNetworkService(item, report);
    } else if (*dataType == "SPAirPortDataType") {
        for (const Node& item : *items) ReadAirPort(item, report);
    } else {
        // SPEthernetDataType names each card's BSD name (`spethernet_BSD_Name`) but, in the
        // reports we hold, not its address, so it gives none.
        for (const auto& type : kStorageTypes)
            if (type.dataType == *dataType) WalkDrives(*items, type.bus, report);
    }
}

}  // namespace

bool LooksLikeSystemProfilerXml(std::string_view text) {
    auto after = AfterPlistTag(text.substr(0, kLookBytes));
    if (!after) return false;
    text = *after;
    if (!SkipTag(text, "<array>") || !SkipTag(text, "<dict>")) return false;
    size_t key = text.find("<key>_dataType</key>");
    // Within the first dictionary: no other dictionary closes before the key.
    return key != std::string_view::npos &&
           text.substr(0, key).find("</dict>") == std::string_view::npos;
}

SystemReport ReadSystemProfilerXml(std::string_view text) {
    try {
        SystemReport report;
        auto prefix = plist::ParseXMLPropertyListArrayPrefix(text);
        if (!prefix) {
            report.warnings.push_back(
                {0, "not a System Report: no property list whose root is an array"});
            return report;
        }
        for (const Node& section : prefix->items) ReadDataType(section, report);
        if (!prefix->whole)
            report.warnings.push_back(
                {prefix->stopLine, "the report breaks off here; what comes before it is read"});
        return report;
    } catch (const std::bad_alloc&) {
        // A report too large to hold says nothing; an empty one costs no allocation.
        return SystemReport();
    }
}

}  // namespace macos::described
