// Pure readers of the kernel's hardware reports (/sys/class/dmi/id, the device tree,
// /sys/class/net, /proc/net/route, /sys/block), kept apart from the code that opens the files so
// they can be tested on captured text. None of them invents a value: what the text does not say
// is absent.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace macos::live {

// A firmware identifier from a DMI file, trimmed of surrounding white space; absent when empty or
// a placeholder the firmware writes in place of one ("To Be Filled By O.E.M.", "Not Specified",
// "System Serial Number", "Default string", a run of one character such as all zeros or all F).
std::optional<std::string> FirmwareIdentifier(std::string_view text);

// A UUID as the platform reports one: upper-case hexadecimal digits, dashes kept.
std::string PlatformUUID(std::string_view uuid);

// A device-tree string property: the text before its first NUL; absent when that is empty.
std::optional<std::string> DeviceTreeText(std::string_view bytes);

// The six bytes of an address such as "02:fc:00:00:00:01\n"; absent when malformed or all zeros.
std::optional<std::string> EthernetAddress(std::string_view text);

// The interfaces that carry a default route in /proc/net/route (destination and mask 0, route
// up), lowest metric first, the file's order among equals; each name once.
std::vector<std::string> DefaultRouteInterfaces(std::string_view routeTable);

struct NetworkInterface {
    std::string name;
    int64_t index = 0;  // the kernel's interface number
};

// Of the physical Ethernet interfaces, the first that carries a default route, else the one with
// the lowest interface number; absent when there are none.
std::optional<std::string> PrimaryInterface(const std::vector<NetworkInterface>& physical,
                                            const std::vector<std::string>& defaultRoute);

// A whole number in a one-line sysfs file, such as an interface number; absent when malformed.
std::optional<int64_t> SysfsNumber(std::string_view text);

// Whether a /sys/block name is a virtual device of the kernel's own (loop, ram, zram) rather than
// a disk.
bool IsVirtualBlockDevice(std::string_view name);

// The "major:minor" of a /sys/block/X/dev file; absent when malformed.
std::optional<std::pair<uint32_t, uint32_t>> DeviceNumber(std::string_view text);

// A serial number from a sysfs file, as the device reports it: only the line break the kernel
// adds is dropped; absent when nothing else is left.
std::optional<std::string> SysfsSerial(std::string_view text);

// The serial number of a SCSI unit-serial-number page (VPD page 0x80: a four-byte header whose
// last two bytes are the length, big-endian, then the text), spaces kept; absent when the page is
// malformed or the serial is empty.
std::optional<std::string> UnitSerialNumber(std::string_view page);

}  // namespace macos::live
