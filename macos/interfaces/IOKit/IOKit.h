// The I/O Kit registry calls, answering from the registry of the machine model: matching
// dictionaries (by class, a class matching its subclasses, and "IOPropertyMatch"), searches,
// iterators, parents in the "IOService" plane and properties as new Core Foundation objects.
// Every entry and iterator a caller obtains is kept in a ledger of live registry objects until
// the caller gives it back with IOObjectRelease; misuse that the real system would not survive
// or would hide (releasing what is not alive, a handle of the wrong kind) is recorded instead.
// Each call is one line of the call log.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "macos/interfaces/CoreFoundation/CoreFoundation.h"
#include "macos/interfaces/libSystem/MachHost.h"

namespace macos {

typedef mach_port_t io_object_t;
typedef io_object_t io_registry_entry_t;
typedef io_object_t io_service_t;
typedef io_object_t io_iterator_t;
typedef char io_name_t[128];
typedef UInt32 IOOptionBits;
typedef kern_return_t IOReturn;

constexpr mach_port_t MACH_PORT_NULL = 0;
// The master port the search calls take in place of one from IOMasterPort.
extern const mach_port_t kIOMasterPortDefault;
constexpr const char* kIOServicePlane = "IOService";

constexpr IOReturn kIOReturnSuccess = KERN_SUCCESS;
constexpr IOReturn kIOReturnError = IOReturn(0xE00002BC);
constexpr IOReturn kIOReturnNoDevice = IOReturn(0xE00002C0);
constexpr IOReturn kIOReturnBadArgument = IOReturn(0xE00002C2);

// KERN_SUCCESS and the master port, or the machine's failure and the port untouched.
kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);
// A new mutable dictionary matching the class and its subclasses, one reference for the caller;
// null for a null name. The search call that takes it consumes that reference.
CFMutableDictionaryRef IOServiceMatching(const char* name);
// The first matching entry in registry order, owned by the caller, or 0. Consumes the matching
// dictionary.
io_service_t IOServiceGetMatchingService(mach_port_t masterPort, CFDictionaryRef matching);
// KERN_SUCCESS and an iterator over the matching entries, owned by the caller; on any other
// result the iterator is not written. Consumes the matching dictionary on every path.
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);
// The next entry, owned by the caller, or 0 at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);
// KERN_SUCCESS and the parent in the plane, owned by the caller; kIOReturnNoDevice (parent not
// written) when there is none or the lookup fails.
kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const io_name_t plane,
                                            io_registry_entry_t* parent);
// A new object of the property's value, owned by the caller, or null when the entry has none.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef allocator, IOOptionBits options);
// KERN_SUCCESS and a new dictionary of all the entry's properties, owned by the caller; on any
// other result the dictionary is not written.
kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry,
                                                CFMutableDictionaryRef* properties,
                                                CFAllocatorRef allocator, IOOptionBits options);
// Gives back an entry or iterator; kIOReturnBadArgument (and a misuse) for one not alive.
kern_return_t IOObjectRelease(io_object_t object);

// For the services of this layer that hand out a registry entry the caller does not own (a
// display's service port): the port of the entry of that name, the same on every call, never
// counted as live and not to be released; MACH_PORT_NULL when there is no such entry in the
// machine's registry.
struct Machine;
io_service_t BorrowedServicePort(std::shared_ptr<const Machine> machine,
                                 const std::string& entryName);

// The ledger: a line for each registry object alive, oldest first, as "entry en0" or
// "iterator IOEthernetInterface"; and a line for each misuse since the last TakeIOMisuses.
std::vector<std::string> LiveIOObjects();
std::vector<std::string> TakeIOMisuses();

}  // namespace macos
