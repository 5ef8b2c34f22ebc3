// The Mach host interface: the host port, its page size and its virtual-memory statistics.
#pragma once
#include "macos/types/MachTypes.h"

namespace macos {

using host_t = mach_port_t;
using vm_size_t = uintptr_t;
using host_flavor_t = integer_t;
using host_info_t = integer_t*;
using mach_msg_type_number_t = natural_t;

constexpr host_flavor_t HOST_VM_INFO = 2;
// Words of the virtual-memory statistics record; the first is the free page count.
constexpr mach_msg_type_number_t HOST_VM_INFO_COUNT = 15;

host_t mach_host_self();
kern_return_t host_page_size(host_t host, vm_size_t* pageSize);
kern_return_t host_statistics(host_t host, host_flavor_t flavor, host_info_t info,
                              mach_msg_type_number_t* count);

}  // namespace macos
