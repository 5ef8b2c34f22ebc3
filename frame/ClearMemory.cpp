// The allocation pair on the system heap: calloc of one element, and free.
#include "frame/ClearMemory.h"

#include <cstdlib>

void* AllocateClearMemory(int64_t size) {
    if (size < 1 || size >= (int64_t(1) << 31)) return nullptr;
    return std::calloc(1, size_t(size));
}

void FreeMemoryNow(void* block) { std::free(block); }
