// Handles are numbers, fresh for every object handed out and never reused, so a handle given
// back twice or kept after its release is recognised. Each entry and iterator keeps the machine
// it came from: a machine installed while a caller walks an iterator changes nothing of that walk.
#include "macos/interfaces/IOKit/IOKit.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "macos/interfaces/CoreFoundation/CFObjects.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

const mach_port_t kIOMasterPortDefault = MACH_PORT_NULL;

namespace {

// What IOMasterPort hands out; the search calls take it or kIOMasterPortDefault.
constexpr mach_port_t kMasterPort = 0x0B03;

struct RegistryObject {
    bool isIterator = false;
    std::shared_ptr<const Machine> machine;
    size_t entry = 0;             // an entry: its index in the registry
    std::vector<size_t> matches;  // an iterator: the entries it yields, and the next one
    size_t next = 0;
    std::string matching;   // an iterator: what it was searched with
    bool borrowed = false;  // a port the system keeps: not the caller's to release
};

std::mutex gLock;
std::map<io_object_t, RegistryObject> gObjects;
io_object_t gLastHandle = 0x1000;
std::vector<std::string> gMisuses;

void RecordIOMisuse(std::string what) {
    std::lock_guard<std::mutex> hold(gLock);
    gMisuses.push_back(std::move(what));
}

const IORegistryEntryModel& EntryOf(const RegistryObject& object) {
    return object.machine->ioRegistry.entries[object.entry];
}

std::string Describe(const RegistryObject& object) {
    return object.isIterator ? "iterator " + object.matching : "entry " + EntryOf(object).name;
}

io_object_t HandOut(RegistryObject object) {
    std::lock_guard<std::mutex> hold(gLock);
    io_object_t handle = ++gLastHandle;
    gObjects.emplace(handle, std::move(object));
    return handle;
}

// A copy of the live entry behind a handle; false, and a misuse under the call's name, for a
// handle that is not a live entry.
bool FindEntry(io_object_t handle, const char* call, RegistryObject& entry) {
    {
        std::lock_guard<std::mutex> hold(gLock);
        auto found = gObjects.find(handle);
        if (found != gObjects.end() && !found->second.isIterator) {
            entry = found->second;
            return true;
        }
    }
    RecordIOMisuse(std::string(call) + " of an object that is not a live entry");
    return false;
}

std::string ResultText(kern_return_t result) {
    if (result == KERN_SUCCESS) return "0";
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(result));
    return text;
}

bool IsMasterPort(mach_port_t port, const char* call) {
    if (port == kIOMasterPortDefault || port == kMasterPort) return true;
    RecordIOMisuse(std::string(call) + " with a port that is no master port");
    return false;
}

// What a matching dictionary asks for: a class, and properties with the values they must have.
struct Matching {
    std::string className;
    const CFDictionaryObject* propertyMatch = nullptr;
    std::string Text() const { return className + (propertyMatch ? ", IOPropertyMatch" : ""); }
};

bool ReadMatching(CFDictionaryRef dictionary, Matching& matching) {
    if (!dictionary) return false;
    auto object =
        CheckedAs<CFDictionaryObject>(dictionary, kCFDictionaryTypeID, "a search for services");
    if (!object) return false;
    auto className =
        static_cast<CFStringRef>(CFDictionaryGetValue(dictionary, CFSTR("IOProviderClass")));
    if (className && CFGetTypeID(className) == CFStringGetTypeID())
        matching.className = CFStringText(className);
    CFTypeRef properties = CFDictionaryGetValue(dictionary, CFSTR("IOPropertyMatch"));
    if (properties && CFGetTypeID(properties) == CFDictionaryGetTypeID())
        matching.propertyMatch = static_cast<const CFDictionaryObject*>(properties);
    return true;
}

bool Matches(const IORegistryEntryModel& entry, const Matching& matching) {
    bool ofClass = false;
    for (const auto& name : entry.classes) ofClass = ofClass || name == matching.className;
    if (!ofClass) return false;
    if (!matching.propertyMatch) return true;
    for (const auto& [key, wanted] : matching.propertyMatch->entries) {
        if (CFGetTypeID(key) != CFStringGetTypeID()) return false;
        const plist::Node* property =
            FindProperty(entry, CFStringText(static_cast<CFStringRef>(key)));
        if (!property) return false;
        CFTypeRef value = CFObjectOfNode(*property);
        bool equal = value && CFEqual(value, wanted);
        if (value) CFRelease(value);
        if (!equal) return false;
    }
    return true;
}

// The registry facts a search for a class needs, one row each; a search for any other class reads
// the whole registry.
struct ClassFacts {
    const char* className;
    Facts facts;
};
constexpr ClassFacts kClassFacts[] = {
    {"IOPlatformExpertDevice", Facts::Platform},
    {"IOEthernetInterface", Facts::Network},
    {"IONetworkInterface", Facts::Network},
    {"IOEthernetController", Facts::Network},
    {"IONetworkController", Facts::Network},
    {"IOBlockStorageDriver", Facts::Storage},
    {"IOBlockStorageDevice", Facts::Storage},
    {"IOFramebuffer", Facts::Displays},
};

Facts RegistryFactsFor(const Matching& matching) {
    for (const auto& row : kClassFacts)
        if (matching.className == row.className) return row.facts;
    return Facts::Registry;
}

std::vector<size_t> Search(const Machine& machine, const Matching& matching) {
    std::vector<size_t> found;
    const auto& entries = machine.ioRegistry.entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (Matches(entries[i], matching)) found.push_back(i);
    return found;
}

}  // namespace

kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort) {
    kern_return_t result = FailsOnRequest("IOMasterPort")
                               ? KERN_FAILURE
                               : CurrentMachine(Facts::None)->ioRegistry.masterPortResult;
    if (result == KERN_SUCCESS && !masterPort) result = kIOReturnBadArgument;
    RecordCall([&] {
        return "IOMasterPort(" + std::to_string(bootstrapPort) + ") -> " + ResultText(result);
    });
    if (result == KERN_SUCCESS) *masterPort = kMasterPort;
    return result;
}

CFMutableDictionaryRef IOServiceMatching(const char* name) {
    RecordCall([&] { return std::string("IOServiceMatching(") + (name ? name : "null") + ")"; });
    bool failing = FailsOnRequest("IOServiceMatching");
    if (!name || failing) return nullptr;
    CFMutableDictionaryRef matching = NewDictionary();
    CFStringRef className = CFStringFromText(name);
    CFDictionarySetValue(matching, CFSTR("IOProviderClass"), className);
    CFRelease(className);
    return matching;
}

io_service_t IOServiceGetMatchingService(mach_port_t masterPort, CFDictionaryRef matching) {
    bool failing = FailsOnRequest("IOServiceGetMatchingService");
    Matching wanted;
    bool valid =
        ReadMatching(matching, wanted) && IsMasterPort(masterPort, "IOServiceGetMatchingService");
    auto machine = CurrentMachine(valid ? RegistryFactsFor(wanted) : Facts::None);
    std::vector<size_t> found;
    if (valid && !failing) found = Search(*machine, wanted);
    io_service_t service = 0;
    if (!found.empty()) {
        RegistryObject object;
        object.machine = machine;
        object.entry = found.front();
        service = HandOut(std::move(object));
    }
    RecordCall([&] {
        return "IOServiceGetMatchingService(" + (valid ? wanted.Text() : std::string("invalid")) +
               ") -> " +
               (service ? machine->ioRegistry.entries[found.front()].name : std::string("0"));
    });
    if (matching) CFRelease(matching);
    return service;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing) {
    Matching wanted;
    bool valid =
        ReadMatching(matching, wanted) && IsMasterPort(masterPort, "IOServiceGetMatchingServices");
    auto machine = CurrentMachine(valid ? RegistryFactsFor(wanted) : Facts::None);
    kern_return_t result = FailsOnRequest("IOServiceGetMatchingServices")
                               ? KERN_FAILURE
                               : machine->ioRegistry.matchingServicesResult;
    if (result == KERN_SUCCESS && (!valid || !existing)) result = kIOReturnBadArgument;
    if (result == KERN_SUCCESS) {
        RegistryObject object;
        object.isIterator = true;
        object.machine = machine;
        object.matches = Search(*machine, wanted);
        object.matching = wanted.Text();
        *existing = HandOut(std::move(object));
    }
    RecordCall([&] {
        return "IOServiceGetMatchingServices(" + (valid ? wanted.Text() : std::string("invalid")) +
               ") -> " + ResultText(result);
    });
    if (matching) CFRelease(matching);
    return result;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
    RegistryObject next;
    bool isIterator = false, yields = false;
    // A failing call answers 0 as at the end, and the walk stays where it was.
    bool failing = FailsOnRequest("IOIteratorNext");
    {
        std::lock_guard<std::mutex> hold(gLock);
        auto found = gObjects.find(iterator);
        if (found != gObjects.end() && found->second.isIterator) {
            isIterator = true;
            RegistryObject& walk = found->second;
            if (!failing && walk.next < walk.matches.size()) {
                yields = true;
                next.machine = walk.machine;
                next.entry = walk.matches[walk.next++];
            }
        }
    }
    if (!isIterator) RecordIOMisuse("IOIteratorNext of an object that is not a live iterator");
    io_object_t entry = yields ? HandOut(next) : 0;
    RecordCall([&] { return "IOIteratorNext() -> " + (yields ? EntryOf(next).name : std::string("0")); });
    return entry;
}

kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const io_name_t plane,
                                            io_registry_entry_t* parent) {
    bool failing = FailsOnRequest("IORegistryEntryGetParentEntry");
    RegistryObject child;
    kern_return_t result = kIOReturnBadArgument;
    std::string childName = "invalid", parentName;
    if (FindEntry(entry, "IORegistryEntryGetParentEntry", child) && parent && plane) {
        const IORegistryEntryModel& model = EntryOf(child);
        childName = model.name;
        result = kIOReturnNoDevice;
        const auto& entries = child.machine->ioRegistry.entries;
        if (std::string(plane) == kIOServicePlane && !model.parentLookupFails &&
            !model.parent.empty() && !failing)
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].name == model.parent) {
                    RegistryObject object;
                    object.machine = child.machine;
                    object.entry = i;
                    *parent = HandOut(std::move(object));
                    parentName = entries[i].name;
                    result = KERN_SUCCESS;
                    break;
                }
    }
    RecordCall([&] {
        return "IORegistryEntryGetParentEntry(" + childName + ", " + (plane ? plane : "null") +
               ") -> " + (result == KERN_SUCCESS ? parentName : ResultText(result));
    });
    return result;
}

CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef, IOOptionBits) {
    bool failing = FailsOnRequest("IORegistryEntryCreateCFProperty");
    RegistryObject object;
    CFTypeRef value = nullptr;
    std::string entryName = "invalid", keyText = "null";
    if (FindEntry(entry, "IORegistryEntryCreateCFProperty", object)) {
        entryName = EntryOf(object).name;
        if (key && CFGetTypeID(key) == CFStringGetTypeID()) {
            keyText = CFStringText(key);
            const plist::Node* property = FindProperty(EntryOf(object), keyText);
            if (property && !failing) value = CFObjectOfNode(*property);
        } else {
            RecordIOMisuse("IORegistryEntryCreateCFProperty with a key that is no string");
        }
    }
    RecordCall([&] {
        return "IORegistryEntryCreateCFProperty(" + entryName + ", " + keyText + ") -> " +
               (value ? static_cast<const CFObject*>(value)->Describe() : std::string("null"));
    });
    return value;
}

kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry,
                                                CFMutableDictionaryRef* properties, CFAllocatorRef,
                                                IOOptionBits) {
    bool failing = FailsOnRequest("IORegistryEntryCreateCFProperties");
    RegistryObject object;
    kern_return_t result = kIOReturnBadArgument;
    std::string entryName = "invalid";
    if (FindEntry(entry, "IORegistryEntryCreateCFProperties", object) && properties) {
        const IORegistryEntryModel& model = EntryOf(object);
        entryName = model.name;
        result = failing || model.propertiesFail ? kIOReturnError : KERN_SUCCESS;
        if (result == KERN_SUCCESS && object.machine->ioRegistry.propertiesWithoutDictionary) {
            *properties = nullptr;
        } else if (result == KERN_SUCCESS) {
            plist::Node all = PropertyDictionary(model.properties);
            *properties =
                static_cast<CFMutableDictionaryRef>(const_cast<void*>(CFObjectOfNode(all)));
        }
    }
    RecordCall([&] { return "IORegistryEntryCreateCFProperties(" + entryName + ") -> " + ResultText(result); });
    return result;
}

kern_return_t IOObjectRelease(io_object_t object) {
    RegistryObject released;
    bool alive = false;
    {
        std::lock_guard<std::mutex> hold(gLock);
        auto found = gObjects.find(object);
        if (found != gObjects.end() && found->second.borrowed) {
            gMisuses.push_back("IOObjectRelease of a port the caller does not own");
            return kIOReturnBadArgument;
        }
        if (found != gObjects.end()) {
            released = std::move(found->second);
            gObjects.erase(found);
            alive = true;
        }
    }
    RecordCall([&] {
        return "IOObjectRelease(" +
               (alive ? Describe(released) : std::string(object ? "unknown" : "0")) + ")";
    });
    if (!alive) {
        RecordIOMisuse(object ? "IOObjectRelease of an object not alive" : "IOObjectRelease of 0");
        return kIOReturnBadArgument;
    }
    return KERN_SUCCESS;
}

io_service_t BorrowedServicePort(std::shared_ptr<const Machine> machine,
                                 const std::string& entryName) {
    const auto& entries = machine->ioRegistry.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name != entryName) continue;
        // One port per entry name, handed out again on every call; it stands for the entry as the
        // newest machine has it, so a live machine read on every call holds one port per display,
        // not one per call.
        static std::map<std::string, io_service_t> ports;
        std::lock_guard<std::mutex> hold(gLock);
        auto& port = ports[entryName];
        RegistryObject object;
        object.machine = std::move(machine);
        object.entry = i;
        object.borrowed = true;
        if (!port) port = ++gLastHandle;
        gObjects[port] = std::move(object);
        return port;
    }
    return MACH_PORT_NULL;
}

std::vector<std::string> LiveIOObjects() {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<std::string> lines;
    for (const auto& [handle, object] : gObjects)
        if (!object.borrowed) lines.push_back(Describe(object));
    return lines;
}

std::vector<std::string> TakeIOMisuses() {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<std::string> misuses;
    misuses.swap(gMisuses);
    return misuses;
}

}  // namespace macos
