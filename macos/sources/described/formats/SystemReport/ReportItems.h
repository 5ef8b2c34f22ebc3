// The items of a System Report's data types, as both the XML form (`.spx`, `system_profiler
// -xml`) and the JSON form (`system_profiler -json`) hold them: the same dictionaries under the
// same keys, read by one walk so that the two forms cannot differ in what they find. The walk is
// written over a Tree, which says how its form's values are asked (a dictionary's entries, an
// array's items, a string, a whole number as its text, a value's line). The keys are those System
// Profiler writes; each is seen in the MacBook Pro 8,3's report of tests/captures/ unless its
// comment says where it comes from.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "macos/sources/described/formats/SystemReport/SystemReport.h"

namespace macos::described::report_items {

template <typename Tree, typename Node = typename Tree::Node>
const Node* Entry(const Node& dict, std::string_view key) {
    if (!Tree::IsDict(dict)) return nullptr;
    for (const auto& [name, value] : Tree::Entries(dict))
        if (name == key) return &value;
    return nullptr;
}

// The string a dictionary holds under `key`, with its value; none where it holds none or another
// kind.
template <typename Tree, typename Node = typename Tree::Node>
std::optional<std::string_view> StringEntry(const Node& dict, std::string_view key,
                                            const Node** at = nullptr) {
    const Node* value = Entry<Tree>(dict, key);
    if (!value || !Tree::IsString(*value)) return std::nullopt;
    if (at) *at = value;
    return Tree::Text(*value);
}

// The items of an entry; none where `_items` is not an array.
template <typename Tree, typename Node = typename Tree::Node>
const auto* Items(const Node& dict) {
    const Node* items = Entry<Tree>(dict, "_items");
    return items && Tree::IsArray(*items) ? &Tree::Elements(*items) : nullptr;
}

// An overview item's facts: strings as written, whole numbers (`number_processors`) as their
// decimal text; the first statement of each fact wins, and each later one is kept beside it.
template <typename Tree, typename Node = typename Tree::Node>
void ReadFacts(std::string_view dataType, const Node& item, SystemReport& report) {
    if (!Tree::IsDict(item)) return;
    for (const auto& [key, value] : Tree::Entries(item)) {
        ReportFact fact = FactOfKey(dataType, key);
        if (fact == ReportFact::Count) continue;
        std::optional<ReportValue> read;
        if (Tree::IsString(value))
            read = ReportValue{std::string(Tree::Text(value)), Tree::Line(value)};
        else if (auto number = Tree::WholeNumber(value))
            read = ReportValue{*number, Tree::Line(value)};
        if (read && report.facts[size_t(fact)])
            report.restated.emplace_back(fact, std::move(*read));
        else if (read)
            report.facts[size_t(fact)] = std::move(*read);
        else if (!report.facts[size_t(fact)])
            report.warnings.push_back({Tree::Line(value), std::string(dataType) + " " + key +
                                                              " is neither a string nor a number, skipped"});
    }
}

template <typename Tree, typename Node = typename Tree::Node>
void AddAddress(const Node* interface, const Node* address, SystemReport& report) {
    if (interface && address && Tree::IsString(*interface) && Tree::IsString(*address))
        report.addresses.push_back(
            {std::string(Tree::Text(*interface)), {std::string(Tree::Text(*address)), Tree::Line(*address)}});
}

// A network service: its BSD interface (`interface`) and the hardware address of its Ethernet
// settings (`Ethernet` / `MAC Address`).
template <typename Tree, typename Node = typename Tree::Node>
void ReadNetworkService(const Node& item, SystemReport& report) {
    const Node* ethernet = Entry<Tree>(item, "Ethernet");
    AddAddress<Tree>(Entry<Tree>(item, "interface"),
                     ethernet ? Entry<Tree>(*ethernet, "MAC Address") : nullptr, report);
}

// The Wi-Fi section's interfaces (`spairport_airport_interfaces`, each named by its BSD name).
// Their address, `spairport_wireless_mac_address`, is what later releases print as the
// interface's "MAC Address"; 10.6 prints none.
template <typename Tree, typename Node = typename Tree::Node>
void ReadAirPort(const Node& item, SystemReport& report) {
    const Node* interfaces = Entry<Tree>(item, "spairport_airport_interfaces");
    if (!interfaces || !Tree::IsArray(*interfaces)) return;
    for (const Node& interface : Tree::Elements(*interfaces))
        AddAddress<Tree>(Entry<Tree>(interface, "_name"),
                         Entry<Tree>(interface, "spairport_wireless_mac_address"), report);
}

// "disk0", not a slice ("disk0s2") or anything else.
inline bool IsWholeDisk(std::string_view name) {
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
template <typename Tree, typename Node = typename Tree::Node>
std::optional<std::string_view> DriveSerial(const Node& entry, Bus bus, const Node** at) {
    if (auto serial = StringEntry<Tree>(entry, "device_serial", at)) return serial;
    if (bus == Bus::Storage) return std::nullopt;
    if (auto serial = StringEntry<Tree>(entry, "serial_num", at)) return serial;
    return StringEntry<Tree>(entry, "d_serial_num", at);
}

template <typename Tree, typename Node = typename Tree::Node>
bool IsDrive(const Node& entry, Bus bus) {
    auto bsdName = StringEntry<Tree>(entry, "bsd_name");
    if (bsdName && IsWholeDisk(*bsdName)) return true;
    return bus == Bus::Storage &&
           (Entry<Tree>(entry, "device_model") || Entry<Tree>(entry, "device_serial"));
}

// The entries below `items`, depth first in document order. An entry is a drive where it is one
// and holds none: a SCSI target shows the model of the logical unit below it, which is the drive.
// Volumes (`volumes`) are slices of a drive and are not walked. Returns whether a drive was found.
template <typename Tree, typename List>
bool WalkDrives(const List& items, Bus bus, SystemReport& report) {
    using Node = typename Tree::Node;
    bool found = false;
    for (const Node& entry : items) {
        if (!Tree::IsDict(entry)) continue;
        const auto* below = Items<Tree>(entry);
        if (below && WalkDrives<Tree>(*below, bus, report)) {
            found = true;
            continue;
        }
        if (!IsDrive<Tree>(entry, bus)) continue;
        ReportDrive drive;
        drive.line = Tree::Line(entry);
        const Node* at = nullptr;
        auto bsdName = StringEntry<Tree>(entry, "bsd_name", &at);
        if (bsdName && IsWholeDisk(*bsdName)) drive.bsdName = ReportValue{std::string(*bsdName), Tree::Line(*at)};
        if (auto serial = DriveSerial<Tree>(entry, bus, &at))
            drive.serial = ReportValue{std::string(*serial), Tree::Line(*at)};
        report.drives.push_back(std::move(drive));
        found = true;
    }
    return found;
}

// The items of one data type, by its name.
template <typename Tree, typename List>
void ReadDataType(std::string_view dataType, const List& items, SystemReport& report) {
    using Node = typename Tree::Node;
    if (dataType == "SPHardwareDataType" || dataType == "SPSoftwareDataType") {
        for (const Node& item : items) ReadFacts<Tree>(dataType, item, report);
    } else if (dataType == "SPNetworkDataType") {
        for (const Node& item : items) ReadNetworkService<Tree>(item, report);
    } else if (dataType == "SPAirPortDataType") {
        for (const Node& item : items) ReadAirPort<Tree>(item, report);
    } else {
        // SPEthernetDataType names each card's BSD name (`spethernet_BSD_Name`) but, in the
        // reports we hold, not its address, so it gives none.
        for (const auto& type : kStorageTypes)
            if (type.dataType == dataType) WalkDrives<Tree>(items, type.bus, report);
    }
}

}  // namespace macos::described::report_items
