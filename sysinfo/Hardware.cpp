// Every registry entry, iterator, property and dictionary obtained here is given back on every
// path: the platform expert device before its property is looked at; in the two searches the
// property (or property dictionary) first, then the parent, then the entry iterated, and the
// iterator last. Matching dictionaries are consumed by the search calls.
//
// A property of another kind than expected contributes nothing, as if it were absent: a UUID or
// serial number that is no string, a "model" that is no data, a "Device Characteristics" that is
// no dictionary. An "IOMACAddress" that is no data or holds fewer than six bytes contributes no
// address; its first six bytes are used otherwise.
#include "sysinfo/Hardware.h"

#include "frame/HostServices.h"
#include "frame/StringBuild.h"
#include "frame/StringViews.h"
#include "macos/interfaces/IOKit/IOKit.h"
#include "sysinfo/HexDigits.h"

using namespace macos;

namespace {

constexpr CFIndex kAddressBytes = 6;

// The platform expert device's property under the key, owned by the caller, or null. The device
// is given back before the property is returned.
CFTypeRef PlatformProperty(CFStringRef key) {
    io_service_t device = IOServiceGetMatchingService(kIOMasterPortDefault,
                                                      IOServiceMatching("IOPlatformExpertDevice"));
    if (!device) return nullptr;
    CFTypeRef property = IORegistryEntryCreateCFProperty(device, key, kCFAllocatorDefault, 0);
    IOObjectRelease(device);
    return property;
}

REALstring PlatformString(CFStringRef key) {
    CFTypeRef property = PlatformProperty(key);
    if (!property) return nullptr;
    REALstring result = nullptr;
    if (CFGetTypeID(property) == CFStringGetTypeID())
        result = CFString2RBString(static_cast<CFStringRef>(property));
    CFRelease(property);
    return result;
}

}  // namespace

REALstring GetMacUUID() { return PlatformString(CFSTR("IOPlatformUUID")); }

REALstring GetSerialNumber() { return PlatformString(CFSTR("IOPlatformSerialNumber")); }

REALstring GetMacModel() { return GetData(CFSTR("model")); }

REALstring GetData(CFStringRef key) {
    CFTypeRef property = PlatformProperty(key);
    if (!property) return nullptr;
    REALstring result = nullptr;
    if (CFGetTypeID(property) == CFDataGetTypeID()) {
        auto data = static_cast<CFDataRef>(property);
        CFIndex count = CFDataGetLength(data);
        // The last byte ends the name (for "model" a NUL) and is dropped unread; a single byte
        // leaves nothing and gives null.
        if (count > 0)
            result = REALBuildUnicodeString(CFDataGetBytePtr(data), count - 1, kREALEncodingASCII);
    }
    CFRelease(property);
    return result;
}

REALstring GetMACAddressTQX() {
    mach_port_t masterPort = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &masterPort) != KERN_SUCCESS) return nullptr;

    CFMutableDictionaryRef matching = IOServiceMatching("IOEthernetInterface");
    if (matching) {
        // Without room for the property match the search visits every Ethernet interface.
        CFMutableDictionaryRef propertyMatch =
            CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks);
        if (propertyMatch) {
            CFDictionarySetValue(propertyMatch, CFSTR("IOPrimaryInterface"), kCFBooleanTrue);
            CFDictionarySetValue(matching, CFSTR("IOPropertyMatch"), propertyMatch);
            CFRelease(propertyMatch);
        }
    }
    io_iterator_t interfaces = 0;
    if (IOServiceGetMatchingServices(masterPort, matching, &interfaces) != KERN_SUCCESS)
        return nullptr;

    // The outcome is decided by whether any parent supplied an address, not by the status of the
    // last parent lookup: with no address from any parent the result is null rather than six
    // zero bytes, and a failed lookup on a later interface keeps the address an earlier one gave.
    // Of several addresses the last one found wins.
    UInt8 address[kAddressBytes] = {0};
    bool found = false;
    while (io_object_t interface = IOIteratorNext(interfaces)) {
        io_registry_entry_t parent = 0;
        if (IORegistryEntryGetParentEntry(interface, kIOServicePlane, &parent) == KERN_SUCCESS) {
            CFTypeRef property = IORegistryEntryCreateCFProperty(parent, CFSTR("IOMACAddress"),
                                                                 kCFAllocatorDefault, 0);
            if (property) {
                if (CFGetTypeID(property) == CFDataGetTypeID() &&
                    CFDataGetLength(static_cast<CFDataRef>(property)) >= kAddressBytes) {
                    CFDataGetBytes(static_cast<CFDataRef>(property), CFRangeMake(0, kAddressBytes),
                                   address);
                    found = true;
                }
                CFRelease(property);
            }
            IOObjectRelease(parent);
        }
        IOObjectRelease(interface);
    }
    REALstring result =
        found ? REALBuildUnicodeString(address, kAddressBytes, kREALEncodingNone) : nullptr;
    IOObjectRelease(interfaces);
    return result;
}

REALstring GetMACAddressStringTQX() {
    REALstring raw = GetMACAddressTQX();
    rbData bytes(raw);
    if (!raw) return nullptr;
    if (bytes.Length() != kAddressBytes || !bytes.Data()) {
        REALUnlockString(raw);
        return nullptr;
    }
    const auto* address = static_cast<const unsigned char*>(bytes.Data());
    char text[3 * kAddressBytes - 1];
    char* out = text;
    for (CFIndex i = 0; i < kAddressBytes; ++i) {
        PutHexDigits(address[i], out);
        out += 2;
        if (i + 1 < kAddressBytes) *out++ = ':';
    }
    REALstring result = REALBuildUnicodeString(text, int64_t(sizeof text), kREALEncodingASCII);
    REALUnlockString(raw);
    return result;
}

REALstring HardDiscSerial() {
    mach_port_t masterPort = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &masterPort) != KERN_SUCCESS) return nullptr;
    io_iterator_t drivers = 0;
    if (IOServiceGetMatchingServices(masterPort, IOServiceMatching("IOBlockStorageDriver"),
                                     &drivers) != KERN_SUCCESS)
        return nullptr;

    // The first driver whose serial number converts to a host string wins; an empty one gives
    // null and the search goes on. The text is taken as the device reports it, spaces and all.
    while (io_object_t driver = IOIteratorNext(drivers)) {
        REALstring serial = nullptr;
        io_registry_entry_t parent = 0;
        if (IORegistryEntryGetParentEntry(driver, kIOServicePlane, &parent) == KERN_SUCCESS) {
            CFMutableDictionaryRef properties = nullptr;
            if (IORegistryEntryCreateCFProperties(parent, &properties, kCFAllocatorDefault, 0) ==
                    KERN_SUCCESS &&
                properties) {
                CFTypeRef characteristics =
                    CFDictionaryGetValue(properties, CFSTR("Device Characteristics"));
                if (characteristics && CFGetTypeID(characteristics) == CFDictionaryGetTypeID()) {
                    CFTypeRef number = CFDictionaryGetValue(
                        static_cast<CFDictionaryRef>(characteristics), CFSTR("Serial Number"));
                    if (number && CFGetTypeID(number) == CFStringGetTypeID())
                        serial = CFString2RBString(static_cast<CFStringRef>(number));
                }
                CFRelease(properties);
            }
            IOObjectRelease(parent);
        }
        IOObjectRelease(driver);
        if (serial) {
            IOObjectRelease(drivers);
            return serial;
        }
    }
    IOObjectRelease(drivers);
    return nullptr;
}
