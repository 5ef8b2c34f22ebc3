// Firmware identifiers come from DMI where the kernel has it, else from the device tree;
// product_uuid and product_serial are often readable by root only, and what cannot be read is
// left out rather than guessed. The primary Ethernet interface is the physical one that carries
// the default route, else the lowest-numbered physical one (physical: the kernel shows a device
// behind it). Disks are the block devices with a device behind them, in device-number order.
#include "macos/sources/live/LiveHardware.h"

#include <algorithm>

#include "macos/sources/live/HardwareFacts.h"

namespace macos::live {
namespace {

const std::string kDMI = "/sys/class/dmi/id/";
const std::string kDeviceTree = "/proc/device-tree/";
const std::string kNet = "/sys/class/net/";
const std::string kBlock = "/sys/block/";

// ARPHRD_ETHER in /sys/class/net/X/type.
constexpr int64_t kEthernetType = 1;

// The identifier and the file that gave it.
std::optional<std::string> Firmware(const LiveFiles& files, const std::string& dmiName,
                                    const char* deviceTreeName, std::string& from) {
    from = kDMI + dmiName;
    if (auto text = files.Read(from))
        if (auto value = FirmwareIdentifier(*text)) return value;
    if (!deviceTreeName) return std::nullopt;
    from = kDeviceTree + deviceTreeName;
    auto bytes = files.Read(from);
    auto text = bytes ? DeviceTreeText(*bytes) : std::nullopt;
    return text ? FirmwareIdentifier(*text) : std::nullopt;
}

// Adds the property, and the file it came from when origins are asked for.
void AddFileProperty(IORegistryEntryModel& entry, const char* key, plist::Node value,
                     FactOrigins* origins, const std::string& from) {
    AddProperty(entry, key, std::move(value),
                origins ? origins->Live(OriginKind::LiveFile, from) : Origin{});
}

void AddPlatformExpert(IORegistryModel& registry, const LiveFiles& files, FactOrigins* origins) {
    IORegistryEntryModel device;
    device.name = "platform";
    device.classes = {"IOPlatformExpertDevice", "IOService"};
    std::string from;
    if (auto uuid = Firmware(files, "product_uuid", nullptr, from))
        AddFileProperty(device, "IOPlatformUUID", PropertyString(PlatformUUID(*uuid)), origins,
                        from);
    if (auto serial = Firmware(files, "product_serial", "serial-number", from))
        AddFileProperty(device, "IOPlatformSerialNumber", PropertyString(*serial), origins, from);
    // The model is data: the name and the NUL that ends it.
    if (auto model = Firmware(files, "product_name", "model", from))
        AddFileProperty(device, "model", PropertyData(*model + '\0'), origins, from);
    registry.entries.push_back(std::move(device));
}

void AddPrimaryEthernet(IORegistryModel& registry, const LiveFiles& files, FactOrigins* origins) {
    std::vector<NetworkInterface> physical;
    for (const auto& name : files.List(kNet)) {
        auto type = files.Read(kNet + name + "/type");
        auto index = files.Read(kNet + name + "/ifindex");
        auto typeNumber = type ? SysfsNumber(*type) : std::nullopt;
        auto indexNumber = index ? SysfsNumber(*index) : std::nullopt;
        if (typeNumber == kEthernetType && indexNumber && files.Exists(kNet + name + "/device"))
            physical.push_back({name, *indexNumber});
    }
    auto route = files.Read("/proc/net/route");
    auto primary = PrimaryInterface(
        physical, route ? DefaultRouteInterfaces(*route) : std::vector<std::string>{});
    if (!primary) return;

    IORegistryEntryModel controller;
    controller.name = *primary + " controller";
    controller.classes = {"IOEthernetController", "IONetworkController", "IOService"};
    const std::string addressFile = kNet + *primary + "/address";
    auto addressText = files.Read(addressFile);
    if (auto address = addressText ? EthernetAddress(*addressText) : std::nullopt)
        AddFileProperty(controller, "IOMACAddress", PropertyData(*address), origins, addressFile);

    IORegistryEntryModel interface;
    interface.name = *primary;
    interface.classes = {"IOEthernetInterface", "IONetworkInterface", "IOService"};
    interface.properties = {{"BSD Name", PropertyString(*primary)},
                            {"IOPrimaryInterface", PropertyBoolean(true)}};
    interface.parent = controller.name;
    // Primary: the interface of the default route, else the lowest-numbered physical one.
    if (origins)
        SetPropertyOrigin(interface, 1,
                          origins->Live(OriginKind::LiveFile, route ? "/proc/net/route" : kNet));
    registry.entries.push_back(std::move(controller));
    registry.entries.push_back(std::move(interface));
}

// The serial and the file that gave it.
std::optional<std::string> DiskSerial(const LiveFiles& files, const std::string& disk,
                                      std::string& from) {
    const std::string base = kBlock + disk;
    for (const char* file : {"/device/serial", "/serial"})
        if (auto text = files.Read(from = base + file))
            if (auto serial = SysfsSerial(*text)) return serial;
    if (auto page = files.Read(from = base + "/device/vpd_pg80"))
        if (auto serial = UnitSerialNumber(*page)) return serial;
    if (auto text = files.Read(from = base + "/device/wwid")) return SysfsSerial(*text);
    return std::nullopt;
}

void AddDisks(IORegistryModel& registry, const LiveFiles& files, FactOrigins* origins) {
    struct Disk {
        std::pair<uint32_t, uint32_t> number;
        std::string name;
    };
    std::vector<Disk> disks;
    for (const auto& name : files.List(kBlock)) {
        if (IsVirtualBlockDevice(name) || !files.Exists(kBlock + name + "/device")) continue;
        auto dev = files.Read(kBlock + name + "/dev");
        auto number = dev ? DeviceNumber(*dev) : std::nullopt;
        disks.push_back({number.value_or(std::make_pair(UINT32_MAX, UINT32_MAX)), name});
    }
    std::stable_sort(disks.begin(), disks.end(),
                     [](const Disk& a, const Disk& b) { return a.number < b.number; });

    for (const auto& disk : disks) {
        IORegistryEntryModel device;
        device.name = disk.name;
        device.classes = {"IOBlockStorageDevice", "IOService"};
        std::vector<std::pair<std::string, plist::Node>> characteristics;
        auto model = files.Read(kBlock + disk.name + "/device/model");
        if (auto name = model ? FirmwareIdentifier(*model) : std::nullopt)
            characteristics.emplace_back("Product Name", PropertyString(*name));
        std::string from;
        bool hasSerial = false;
        if (auto serial = DiskSerial(files, disk.name, from)) {
            characteristics.emplace_back("Serial Number", PropertyString(*serial));
            hasSerial = true;
        }
        // The dictionary's origin is its serial's, the fact a caller reads from it.
        if (!characteristics.empty())
            AddFileProperty(device, "Device Characteristics",
                            PropertyDictionary(std::move(characteristics)), origins,
                            hasSerial ? from : kBlock + disk.name + "/device/model");

        IORegistryEntryModel driver;
        driver.name = disk.name + " driver";
        driver.classes = {"IOBlockStorageDriver", "IOService"};
        driver.parent = device.name;
        registry.entries.push_back(std::move(device));
        registry.entries.push_back(std::move(driver));
    }
}

}  // namespace

void AddHardwareFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                      FactOrigins* origins) {
    if (Includes(wanted, Facts::Platform)) AddPlatformExpert(machine.ioRegistry, files, origins);
    if (Includes(wanted, Facts::Network)) AddPrimaryEthernet(machine.ioRegistry, files, origins);
    if (Includes(wanted, Facts::Storage)) AddDisks(machine.ioRegistry, files, origins);
}

}  // namespace macos::live
