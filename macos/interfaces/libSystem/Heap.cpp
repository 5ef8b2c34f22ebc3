/*
 * Logs each allocation, then fails it on request or passes it to the C library; std:: keeps the
 * wrappers from calling themselves.
 */
#include "macos/interfaces/libSystem/Heap.h"

#include <cstdlib>
#include <string>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

void* calloc(size_t count, size_t size) {
    RecordCall(
        [&] { return "calloc(" + std::to_string(count) + ", " + std::to_string(size) + ")"; });
    if (FailsOnRequest("calloc")) return nullptr;
    return std::calloc(count, size);
}

void free(void* block) { std::free(block); }

}  // namespace macos
