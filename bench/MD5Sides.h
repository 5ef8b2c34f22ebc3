// The sides of the MD5 comparisons: our digest and OpenSSL's two paths (the low-level MD5_* calls
// and EVP), each over the same bytes.
#pragma once
#include <cstdint>

#include "bench/Interleaved.h"

namespace bench {

enum class MD5Path { Ours, OpenSslLowLevel, OpenSslEvp };

// One iteration takes `size` more bytes into a digest that runs for the whole sample, as a large
// file is digested in buffers.
Side MD5Stream(MD5Path path, uint32_t size);
// One iteration digests a whole message of `size` bytes: start, take the bytes, finish.
Side MD5Messages(MD5Path path, uint32_t size);

}  // namespace bench
