/*
 * Answers the host queries from the current machine model. Each query is logged first, then its
 * arguments are checked, then a requested failure is honoured, and only then is the machine asked
 * for the fact needed. Outputs are written just before success, so a failed query leaves them
 * untouched.
 */
#include "macos/interfaces/libSystem/MachHost.h"

#include <string>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {
namespace {
// The one port both queries accept; any other value gives KERN_INVALID_ARGUMENT.
constexpr host_t kHostPort = 0x0103;
}

host_t mach_host_self() {
    RecordCall("mach_host_self()");
    return kHostPort;
}

kern_return_t host_page_size(host_t host, vm_size_t* pageSize) {
    RecordCall("host_page_size()");
    if (host != kHostPort || !pageSize) return KERN_INVALID_ARGUMENT;
    if (FailsOnRequest("host_page_size")) return KERN_FAILURE;
    auto machine = CurrentMachine(Facts::PageSize);
    if (!machine->pageSize) return KERN_FAILURE;
    *pageSize = *machine->pageSize;
    return KERN_SUCCESS;
}

kern_return_t host_statistics(host_t host, host_flavor_t flavor, host_info_t info,
                              mach_msg_type_number_t* count) {
    // Recording comes before the argument checks, so the text has to cope with a null count.
    RecordCall([&] {
        return "host_statistics(" + std::to_string(flavor) + ", " +
               (count ? std::to_string(*count) : std::string("null")) + ")";
    });
    // The count is in words, not bytes, and goes both ways: room for 14 is refused, while room for
    // 20 is accepted and the count lowered to 15.
    if (host != kHostPort || flavor != HOST_VM_INFO || !info || !count ||
        *count < HOST_VM_INFO_COUNT)
        return KERN_INVALID_ARGUMENT;
    if (FailsOnRequest("host_statistics")) return KERN_FAILURE;
    auto machine = CurrentMachine(Facts::FreePages);
    if (!machine->freePages) return KERN_FAILURE;
    // Every word a real system fills, in its order: free pages first.
    const VMStatistics& counts = machine->vmStatistics;
    // The order is the record's layout, so entries must not be moved.
    const UInt32 words[HOST_VM_INFO_COUNT] = {*machine->freePages, counts.active,
                                              counts.inactive,     counts.wired,
                                              counts.zeroFilled,   counts.reactivated,
                                              counts.pageins,      counts.pageouts,
                                              counts.faults,       counts.copyOnWriteFaults,
                                              counts.lookups,      counts.hits,
                                              counts.purgeable,    counts.purges,
                                              counts.speculative};
    for (mach_msg_type_number_t i = 0; i < HOST_VM_INFO_COUNT; ++i) info[i] = integer_t(words[i]);
    *count = HOST_VM_INFO_COUNT;
    return KERN_SUCCESS;
}

}  // namespace macos
