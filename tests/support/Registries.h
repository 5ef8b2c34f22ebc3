// Builders of I/O Kit registries for tests: the platform expert, Ethernet interfaces under their
// controllers, and disks under their drivers, as the real system arranges them.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "macos/model/IORegistry.h"
#include "macos/model/Machine.h"

namespace testing_support {

using Properties = std::vector<std::pair<std::string, macos::plist::Node>>;

macos::Machine WithRegistry(std::vector<macos::IORegistryEntryModel> entries);
macos::IORegistryEntryModel PlatformExpert(Properties properties);
// An Ethernet interface and, before it, its controller "<name> controller" holding the address
// property when one is given.
std::vector<macos::IORegistryEntryModel> Interface(const std::string& name,
                                                   std::optional<macos::plist::Node> address,
                                                   bool primary = true, bool parentLookupFails = false);
std::vector<macos::IORegistryEntryModel> Join(std::vector<std::vector<macos::IORegistryEntryModel>> groups);
// A block-storage driver "<name> driver" after its device "<name>", whose properties are given.
std::vector<macos::IORegistryEntryModel> Disk(const std::string& name, Properties deviceProperties,
                                              bool parentLookupFails = false, bool propertiesFail = false);
// A device's "Device Characteristics" holding the serial number.
Properties Serial(const std::string& serial);

}  // namespace testing_support
