/*
 * Turns the text of kernel files into values, or into an absence when the text does not hold one.
 * Nothing here opens a file or keeps state between calls, so a result depends on the arguments
 * alone. The network functions form a chain: the route table becomes a list of names in order of
 * preference, and the choice of primary interface walks that list against the physical interfaces.
 * Results are copied into strings or numbers, so they outlive the text they came from.
 */
#include "macos/sources/live/HardwareFacts.h"

#include <algorithm>
#include <cctype>

#include "macos/sources/TextFields.h"

namespace macos::live {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The fields are views into the line, so they are valid only as long as the text behind it.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpaceOrLineEnd(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsSpaceOrLineEnd(line[i])) ++i;
        // White space at the end of the line leaves nothing after it, and this test keeps that
        // from becoming an empty field.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

}  // namespace

std::optional<std::string> FirmwareIdentifier(std::string_view text) {
    std::string_view value = TrimSpace(text);
    if (value.empty()) return std::nullopt;
    static const char* const kPlaceholders[] = {"to be filled by o.e.m.",
                                                "not specified",
                                                "not applicable",
                                                "system serial number",
                                                "system product name",
                                                "default string",
                                                "none",
                                                "n/a",
                                                "invalid",
                                                "unknown"};
    std::string lower = Lower(value);
    for (const char* placeholder : kPlaceholders)
        if (lower == placeholder) return std::nullopt;
    // All zeros, all F or all X, dashes and spaces aside: the firmware left the field unset.
    char first = 0;
    // "0000-0000" sets first to '0' and stays one character, so it is absent; "1111" is one
    // character too but is kept, since only 0, f and x count as unset. A value of dashes alone
    // never sets first and is absent as well.
    bool oneCharacter = true;
    for (char c : lower) {
        if (c == '-' || c == ' ') continue;
        if (!first) first = c;
        oneCharacter = oneCharacter && c == first;
    }
    if (!first || (oneCharacter && (first == '0' || first == 'f' || first == 'x')))
        return std::nullopt;
    // The lower-case copy served the comparisons only; the caller gets the firmware's own letter
    // case.
    return std::string(value);
}

std::string PlatformUUID(std::string_view uuid) {
    std::string upper(uuid);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::optional<std::string> DeviceTreeText(std::string_view bytes) {
    std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> EthernetAddress(std::string_view text) {
    std::string_view value = TrimSpace(text);
    // Six pairs of digits and five colons make 17 characters, which also keeps every index below
    // inside the text.
    if (value.size() != 17) return std::nullopt;
    std::string bytes;
    bool allZero = true;
    for (size_t i = 0; i < 6; ++i) {
        // Pair i starts at 3 * i, with its colon just before: for i = 5 the colon is at 14 and the
        // digits at 15 and 16.
        if (i > 0 && value[3 * i - 1] != ':') return std::nullopt;
        auto byte = WholeNumber<unsigned>(value.substr(3 * i, 2), 16);
        if (!byte) return std::nullopt;
        bytes += char(*byte);
        allZero = allZero && *byte == 0;
    }
    if (allZero) return std::nullopt;
    return bytes;
}

std::vector<std::string> DefaultRouteInterfaces(std::string_view routeTable) {
    constexpr unsigned kRouteUp = 0x1;
    std::vector<std::pair<int64_t, std::string>> routes;  // metric, interface
    bool header = true;
    std::string_view line;
    while (NextLine(routeTable, line)) {
        if (header) {
            header = false;
            continue;
        }
        auto fields = Fields(line);
        // The interface is field 0, the destination 1, the flags 3, the metric 6 and the mask 7,
        // so a shorter line cannot be read.
        if (fields.size() < 8) continue;
        auto destination = WholeNumber<uint32_t>(fields[1], 16);
        auto flags = WholeNumber<unsigned>(fields[3], 16);
        auto metric = WholeNumber<int64_t>(fields[6], 10);
        auto mask = WholeNumber<uint32_t>(fields[7], 16);
        if (!destination || !flags || !metric || !mask) continue;
        // A line such as "eth0 00000000 0102A8C0 0003 0 0 100 00000000" passes: destination and
        // mask are 0 and flags 3 include the up bit, so eth0 is added with metric 100.
        if (*destination == 0 && *mask == 0 && (*flags & kRouteUp))
            routes.emplace_back(*metric, std::string(fields[0]));
    }
    std::stable_sort(routes.begin(), routes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    // Names are made unique after the sort, so an interface with several default routes keeps the
    // place of its lowest metric.
    for (auto& route : routes)
        if (std::find(names.begin(), names.end(), route.second) == names.end())
            names.push_back(route.second);
    return names;
}

std::optional<std::string> PrimaryInterface(const std::vector<NetworkInterface>& physical,
                                            const std::vector<std::string>& defaultRoute) {
    // The routes are the outer loop, so their order decides and not that of the physical list.
    // With routes {"tun0", "eth0"} and only eth0 physical, tun0 is passed over and eth0 is
    // returned.
    for (const auto& name : defaultRoute)
        for (const auto& interface : physical)
            if (interface.name == name) return name;
    const NetworkInterface* lowest = nullptr;
    for (const auto& interface : physical)
        if (!lowest || interface.index < lowest->index) lowest = &interface;
    if (!lowest) return std::nullopt;
    return lowest->name;
}

std::optional<int64_t> SysfsNumber(std::string_view text) {
    return WholeNumber<int64_t>(TrimSpace(text), 10);
}

bool IsVirtualBlockDevice(std::string_view name) {
    // Only the start of the name is compared, so "zram0" needs its own prefix: it does not begin
    // with "ram".
    for (std::string_view prefix : {"loop", "ram", "zram"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

std::optional<std::pair<uint32_t, uint32_t>> DeviceNumber(std::string_view text) {
    std::string_view value = TrimSpace(text);
    size_t colon = value.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto major = WholeNumber<uint32_t>(value.substr(0, colon), 10);
    auto minor = WholeNumber<uint32_t>(value.substr(colon + 1), 10);
    if (!major || !minor) return std::nullopt;
    return std::make_pair(*major, *minor);
}

std::optional<std::string> SysfsSerial(std::string_view text) {
    // Other white space stays, unlike in the functions that trim, because it may be part of the
    // serial.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> UnitSerialNumber(std::string_view page) {
    constexpr unsigned char kUnitSerialNumberPage = 0x80;
    // The size is tested first, so that all four header bytes exist before they are read.
    if (page.size() < 4 || static_cast<unsigned char>(page[1]) != kUnitSerialNumberPage)
        return std::nullopt;
    // Each byte is made unsigned before it is widened, or one of 0x80 and above could turn
    // negative and spoil the length. Bytes 0x00 and 0x14 give 20, so the page must hold at least
    // 24 bytes.
    size_t length =
        size_t(static_cast<unsigned char>(page[2])) << 8 | static_cast<unsigned char>(page[3]);
    if (length == 0 || page.size() < 4 + length) return std::nullopt;
    std::string_view serial = page.substr(4, length);
    // Some units pad the field with NULs after the text.
    serial = serial.substr(0, serial.find('\0'));
    if (serial.empty()) return std::nullopt;
    return std::string(serial);
}

}  // namespace macos::live
