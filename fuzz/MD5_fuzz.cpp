// Any message, divided anywhere into updates (the first bytes pick where), digests the same as
// in one update.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "digest/MD5.h"

// Hashes the message behind two leading control bytes once whole and once in three updates,
// starting the same context afresh in between, and aborts when the two digests differ.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t first = data[0] % (size - 1), second = data[1];
    const unsigned char* message = data + 2;
    size_t length = size - 2;
    first = first > length ? length : first;
    unsigned char whole[16], pieces[16];
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, message, uint32_t(length));
    MD5Final(whole, &context);
    MD5Init(&context);
    size_t at = 0;
    for (size_t step : {first, second + 1}) {
        size_t take = step > length - at ? length - at : step;
        MD5Update(&context, message + at, uint32_t(take));
        at += take;
    }
    // Takes whatever the two steps left, possibly nothing: with 10 message bytes, first 3 and
    // second 4, the updates get 3, 5 and 2 bytes.
    MD5Update(&context, message + at, uint32_t(length - at));
    MD5Final(pieces, &context);
    if (std::memcmp(whole, pieces, 16) != 0) std::abort();
    return 0;
}
