// Units of two and four bytes in a byte order the caller names: UTF-16 and UTF-32 as the host
// keeps them, in this machine's own order, and as a file or a wire states them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codecs {

enum class ByteOrder { kBigEndian, kLittleEndian };

// The order this machine keeps its own integers in (big on PowerPC, little on x86).
constexpr ByteOrder kMachineOrder =
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;

// The unit of `size` bytes (at most 4) at bytes[at]; the caller has checked that they are there.
inline uint32_t UnitAt(std::string_view bytes, size_t at, size_t size, ByteOrder order) {
    uint32_t unit = 0;
    for (size_t k = 0; k < size; ++k) {
        const uint32_t byte = static_cast<unsigned char>(bytes[at + k]);
        unit |= byte << (8 * (order == ByteOrder::kBigEndian ? size - 1 - k : k));
    }
    return unit;
}

inline void AppendUnit(std::string& bytes, uint32_t unit, size_t size, ByteOrder order) {
    for (size_t k = 0; k < size; ++k) {
        const size_t shift = 8 * (order == ByteOrder::kBigEndian ? size - 1 - k : k);
        bytes += static_cast<char>((unit >> shift) & 0xFF);
    }
}

}  // namespace codecs
