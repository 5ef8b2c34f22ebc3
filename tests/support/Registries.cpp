/*
 * Builds registry entries as plain values that a test joins and passes to WithRegistry. Entries
 * refer to their parent by name, an empty name meaning none, so names must differ within one
 * registry. The failure flags make a chosen lookup fail on a chosen entry.
 */
#include "tests/support/Registries.h"

namespace testing_support {

macos::Machine WithRegistry(std::vector<macos::IORegistryEntryModel> entries) {
    macos::Machine machine;
    machine.ioRegistry.entries = std::move(entries);
    return machine;
}

macos::IORegistryEntryModel PlatformExpert(Properties properties) {
    return {"platform", {"IOPlatformExpertDevice", "IOService"}, std::move(properties), "", false, false};
}

std::vector<macos::IORegistryEntryModel> Interface(const std::string& name, std::optional<macos::plist::Node> address,
                                            bool primary, bool parentLookupFails) {
    // For "en0" this entry is "en0 controller", and the interface below names it as its parent.
    macos::IORegistryEntryModel controller{name + " controller",
                                    {"IOEthernetController", "IONetworkController", "IOService"}, {}, "", false,
                                    false};
    // Without an address the property is left out altogether, rather than present and empty.
    if (address) controller.properties.emplace_back("IOMACAddress", *address);
    macos::IORegistryEntryModel interface{name,
                                   {"IOEthernetInterface", "IONetworkInterface", "IOService"},
                                   {{"IOPrimaryInterface", macos::PropertyBoolean(primary)}},
                                   controller.name,
                                   parentLookupFails,
                                   false};
    return {controller, interface};
}

std::vector<macos::IORegistryEntryModel> Join(std::vector<std::vector<macos::IORegistryEntryModel>> groups) {
    std::vector<macos::IORegistryEntryModel> entries;
    // The groups were taken by value, so their entries can be moved out; order is kept within and
    // across groups.
    for (auto& group : groups)
        for (auto& entry : group) entries.push_back(std::move(entry));
    return entries;
}

std::vector<macos::IORegistryEntryModel> Disk(const std::string& name, Properties deviceProperties,
                                       bool parentLookupFails, bool propertiesFail) {
    // The two flags land on different entries: propertiesFail on the device, which holds the
    // properties, and parentLookupFails on the driver, whose parent is the device.
    macos::IORegistryEntryModel device{name, {"IOBlockStorageDevice", "IOService"}, std::move(deviceProperties), "",
                                false, propertiesFail};
    macos::IORegistryEntryModel driver{name + " driver", {"IOBlockStorageDriver", "IOService"}, {}, name,
                                parentLookupFails, false};
    return {device, driver};
}

// The serial number sits one level down, inside a dictionary, so a reader has to open "Device
// Characteristics" before it can find it. The result can be passed to Disk as the device's
// properties.
Properties Serial(const std::string& serial) {
    return {{"Device Characteristics",
             macos::PropertyDictionary({{"Product Name", macos::PropertyString("Disk")},
                                        {"Serial Number", macos::PropertyString(serial)}})}};
}

}  // namespace testing_support
