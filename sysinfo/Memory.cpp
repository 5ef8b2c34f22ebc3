// Memory sizes from Gestalt and the Mach host. Responses are unsigned: a size with the top bit set
// is 2 GiB or more, never negative. Nothing is cached; every call asks again.
#include "sysinfo/Memory.h"

#include "macos/interfaces/Carbon/Gestalt.h"
#include "macos/interfaces/libSystem/MachHost.h"
#include "sysinfo/GestaltSelectors.h"

using namespace macos;

double PhysicalRAM() {
    SInt32 response = 0;
    if (Gestalt(selectors::kPhysicalRAMMegabytes, &response) == noErr)
        return double(UInt32(response)) * 1024.0 * 1024.0;
    if (Gestalt(selectors::kPhysicalRAMBytes, &response) == noErr) return double(UInt32(response));
    return -1.0;
}

double LogicalRAM() {
    SInt32 response = 0;
    if (Gestalt(selectors::kLogicalRAMBytes, &response) == noErr) return double(UInt32(response));
    return -1.0;
}

double AvailableRAM() {
    vm_size_t pageSize = 4096;
    host_t host = mach_host_self();
    // A failed page-size query leaves 4096 in place.
    host_page_size(host, &pageSize);
    integer_t statistics[HOST_VM_INFO_COUNT] = {};
    mach_msg_type_number_t count = HOST_VM_INFO_COUNT;
    if (host_statistics(host, HOST_VM_INFO, statistics, &count) != KERN_SUCCESS) return -1.0;
    return double(UInt32(statistics[0])) * double(UInt32(pageSize));
}
