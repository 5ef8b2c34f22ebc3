// Any bytes converted between any two encodings (the first byte picks them): never a crash, and
// whatever reaches UTF-8 reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/Encodings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t kEncodings[] = {host::kMacRoman, host::kUTF16, host::kASCII,
                                          host::kUTF8,     host::kUTF32, host::kNoEncoding};
    if (size == 0) return 0;
    uint32_t from = kEncodings[(data[0] & 0x0F) % 6], to = kEncodings[(data[0] >> 4) % 6];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    auto converted = host::Convert(bytes, from, to);
    if (converted && to == host::kUTF8 && from != host::kUTF8) {
        auto again = host::Convert(*converted, host::kUTF8, host::kUTF16);
        auto back = again ? host::Convert(*again, host::kUTF16, host::kUTF8) : std::nullopt;
        if (!back || *back != *converted) std::abort();
    }
    return 0;
}
