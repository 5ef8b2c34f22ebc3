// The allocation pair on the system library's heap: calloc of one element, and free.
#include "frame/ClearMemory.h"

#include "macos/interfaces/libSystem/Heap.h"

void* AllocateClearMemory(int64_t size) {
    if (size < 1 || size >= (int64_t(1) << 31)) return nullptr;
    return macos::calloc(1, size_t(size));
}

void FreeMemoryNow(void* block) { macos::free(block); }
