// The readers of the kernel's hardware reports, on captured text.
#include "macos/sources/live/HardwareFacts.h"

#include <gtest/gtest.h>

namespace {
using namespace macos::live;
using Text = std::optional<std::string>;

// /proc/net/route of a virtual machine with one interface (Linux 6.18, x86_64); the header and
// fields are separated by tabs, the lines padded with spaces.
const char* kRouteOneInterface =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT"
    "                                                       \n"
    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0"
    "                                                                               \n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0"
    "                                                                               \n";

// A laptop on wired and wireless at once, the wireless route with the higher metric, plus a
// default route that is down and a VPN route for half the address space.
const char* kRouteTwoDefaults =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
    "enp0s31f6\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "docker0\t00000000\t010011AC\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
    "tun0\t00000000\t00000000\t0001\t0\t0\t50\t00000080\t0\t0\t0\n"
    "enp0s31f6\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";

// A default route needs destination and mask both zero and the flag bit 1, which marks a route as
// up. In the second table docker0 has flags 2, so it is down, and tun0 has a mask that is not
// zero. What remains is wlp2s0 with metric 600 and enp0s31f6 with 100, sorted to enp0s31f6 first.
// The eth0 row for its own subnet adds no second eth0.
TEST(HardwareFactsTest, DefaultRoutes) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"one interface", kRouteOneInterface, {"eth0"}},
        {"lowest metric first; down routes and partial masks left out", kRouteTwoDefaults,
         {"enp0s31f6", "wlp2s0"}},
        {"header only", "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n", {}},
        {"empty", "", {}},
        {"a malformed line is skipped", "Iface\n" "eth0\tzz\t0\t3\t0\t0\t0\t00000000\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultRouteInterfaces(c.text), c.expected);
    }
}

// The second argument is a list in order of preference, the form in which DefaultRouteInterfaces
// gives its result. docker0 is passed over because it is not among the physical interfaces, and
// wlp2s0 then wins over enp0s31f6 by standing earlier.
TEST(HardwareFactsTest, PrimaryInterface) {
    const std::vector<NetworkInterface> physical = {{"enp0s31f6", 2}, {"wlp2s0", 3}, {"eth9", 1}};
    EXPECT_EQ(PrimaryInterface(physical, {"docker0", "wlp2s0", "enp0s31f6"}), Text("wlp2s0"))
        << "the first default route through a physical interface";
    // eth9 is last in the list but has number 1, so the number decides and not the position.
    EXPECT_EQ(PrimaryInterface(physical, {"tun0"}), Text("eth9")) << "else the lowest interface number";
    EXPECT_EQ(PrimaryInterface(physical, {}), Text("eth9"));
    // A default route alone is not enough: with no physical interface there is no primary one.
    EXPECT_EQ(PrimaryInterface({}, {"eth0"}), std::nullopt);
}

// The result is the six raw bytes, not text. The expected strings are built with an explicit
// length of 6, since a C string would end at the first zero byte. The twelve-byte address is
// refused whole and not cut down to six, and "+1" is refused although the usual number parsers
// would take it as 1.
TEST(HardwareFactsTest, EthernetAddresses) {
    struct Case {
        const char* name;
        const char* text;
        Text expected;
    };
    const Case cases[] = {
        {"as /sys/class/net/eth0/address has it", "02:fc:00:00:00:01\n", std::string("\x02\xFC\x00\x00\x00\x01", 6)},
        {"upper case", "00:1F:A0:0C:9E:D7", std::string("\x00\x1F\xA0\x0C\x9E\xD7", 6)},
        {"all zeros is no address", "00:00:00:00:00:00\n", std::nullopt},
        {"too short", "02:fc:00:00:00\n", std::nullopt},
        {"a longer hardware address", "80:00:02:08:fe:80:00:00:00:00:00:00\n", std::nullopt},
        {"dashes", "02-fc-00-00-00-01\n", std::nullopt},
        {"not hexadecimal", "02:fc:00:00:0g:01\n", std::nullopt},
        {"a sign", "02:fc:00:00:+1:01\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EthernetAddress(c.text), c.expected);
    }
}

// Firmware often holds filler where an identifier should be, and two machines with the same filler
// would look alike. Such text therefore gives no value, whatever its case, and neither does one
// made only of zeros or dashes, or a UUID of all f. Spaces and the line break around a real value
// are trimmed.
TEST(HardwareFactsTest, FirmwareIdentifiers) {
    struct Case {
        const char* name;
        const char* text;
        Text expected;
    };
    const Case cases[] = {
        {"product_name of a QEMU machine", "Standard PC (Q35 + ICH9, 2009)\n", "Standard PC (Q35 + ICH9, 2009)"},
        {"padding trimmed", "  C02XK1ABJG5H  \n", "C02XK1ABJG5H"},
        {"placeholder", "To Be Filled By O.E.M.\n", std::nullopt},
        {"placeholder in other case", "to be filled by o.e.m.\n", std::nullopt},
        {"not specified", "Not Specified\n", std::nullopt},
        {"default string", "Default string\n", std::nullopt},
        {"system serial number", "System Serial Number\n", std::nullopt},
        {"an unset UUID", "00000000-0000-0000-0000-000000000000\n", std::nullopt},
        {"an erased UUID", "ffffffff-ffff-ffff-ffff-ffffffffffff\n", std::nullopt},
        {"a serial of zeros", "0000000000\n", std::nullopt},
        {"dashes only", "---\n", std::nullopt},
        {"a UUID", "4c4c4544-0038-3010-8051-b4c04f4e3732\n", "4c4c4544-0038-3010-8051-b4c04f4e3732"},
        {"empty", "\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirmwareIdentifier(c.text), c.expected);
    }
    // FirmwareIdentifier leaves the case of a UUID as it was read; putting it in upper case is a
    // separate step.
    EXPECT_EQ(PlatformUUID("4c4c4544-0038-3010-8051-b4c04f4e3732"), "4C4C4544-0038-3010-8051-B4C04F4E3732");
}

// The lengths given to std::string count the closing NUL, so 31 is 30 characters and the
// terminator. The text ends at the first NUL, which leaves nothing of "\0junk", and an empty text
// is reported as no value.
TEST(HardwareFactsTest, DeviceTreeStrings) {
    // /proc/device-tree/model of a Raspberry Pi 4, NUL-terminated.
    EXPECT_EQ(DeviceTreeText(std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31)), Text("Raspberry Pi 4 Model B Rev 1.4"));
    EXPECT_EQ(DeviceTreeText(std::string("10000000abcdef01\0", 17)), Text("10000000abcdef01"));
    EXPECT_EQ(DeviceTreeText(std::string("\0junk", 5)), std::nullopt);
    EXPECT_EQ(DeviceTreeText(""), std::nullopt);
}

TEST(HardwareFactsTest, DisksAndTheirSerialNumbers) {
    for (const char* name : {"loop0", "ram15", "zram0"}) EXPECT_TRUE(IsVirtualBlockDevice(name)) << name;
    for (const char* name : {"sda", "nvme0n1", "vda", "mmcblk0"}) EXPECT_FALSE(IsVirtualBlockDevice(name)) << name;
    // The pair is the major and the minor number. The line break may be missing, but the colon may
    // not: "8" alone gives nothing.
    EXPECT_EQ(DeviceNumber("254:0\n"), std::make_optional(std::make_pair(254u, 0u)));
    EXPECT_EQ(DeviceNumber("8:16"), std::make_optional(std::make_pair(8u, 16u)));
    EXPECT_EQ(DeviceNumber("8\n"), std::nullopt);
    EXPECT_EQ(DeviceNumber("a:b\n"), std::nullopt);
    EXPECT_EQ(SysfsNumber("3\n"), std::optional<int64_t>(3));
    EXPECT_EQ(SysfsNumber("x\n"), std::nullopt);

    struct Case {
        const char* name;
        std::string text;
        Text expected;
    };
    // Unlike FirmwareIdentifier, SysfsSerial removes the line break only. Leading spaces are part
    // of the serial that the device reports and must survive.
    const Case serials[] = {
        {"virtio-blk /sys/block/vda/serial, no line break", "1186636522310404", "1186636522310404"},
        {"NVMe device/serial", "S4EWNX0R123456A\n", "S4EWNX0R123456A"},
        {"spaces are the device's", "  WD-WCAV5\n", "  WD-WCAV5"},
        {"an empty file", "\n", std::nullopt},
    };
    for (const auto& c : serials) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SysfsSerial(c.text), c.expected);
    }
    // A page starts with four bytes: the second must be 0x80, the page of the serial number, and
    // the fourth holds the length here. 0x14 is 20, which is five spaces and 15 characters. With a
    // length of 2, "XYZ" gives "XY"; with 0x10, 16 bytes are promised and only five follow, so the
    // page is refused. The headers contain zero bytes and so need an explicit length too.
    const Case pages[] = {
        {"an ATA disk behind SCSI, right-aligned", std::string("\x00\x80\x00\x14", 4) + "     S21NNXAG812345A",
         "     S21NNXAG812345A"},
        {"NUL padding dropped", std::string("\x00\x80\x00\x08", 4) + std::string("AB12\0\0\0\0", 8), "AB12"},
        {"a longer page than its length", std::string("\x00\x80\x00\x02", 4) + "XYZ", "XY"},
        {"truncated", std::string("\x00\x80\x00\x10", 4) + "short", std::nullopt},
        {"another page", std::string("\x00\x83\x00\x02", 4) + "XY", std::nullopt},
        {"an empty serial", std::string("\x00\x80\x00\x00", 4), std::nullopt},
        {"no header", std::string("\x00\x80", 2), std::nullopt},
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnitSerialNumber(c.text), c.expected);
    }
}

}  // namespace
