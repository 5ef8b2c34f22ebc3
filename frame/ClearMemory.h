// The frame's allocation pair, on the system library's heap (the heap the string-data fallback
// takes its blocks from with malloc and gives them back to with free).
#pragma once
#include <cstdint>

// A zero-filled block of size bytes; null for a size below 1 or of 2^31 or more, or when the heap
// is exhausted.
void* AllocateClearMemory(int64_t size);
// Releases a block from AllocateClearMemory; null does nothing.
void FreeMemoryNow(void* block);
