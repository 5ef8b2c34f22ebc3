// The system library's heap, as the plugin's frame allocates from it: calloc and free over the
// process's own heap. Each calloc is one line of the call log (with its sizes), and it fails on
// request as the system's does when memory runs out.
#pragma once
#include <cstddef>

namespace macos {

// A zero-filled block of count × size bytes, or null.
void* calloc(size_t count, size_t size);
// Gives back a block from calloc; null does nothing.
void free(void* block);

}  // namespace macos
