// MD5 (RFC 1321) with the 64 steps written out. Relies on the compiler's predefined byte-order
// macros to decide at compile time whether a block's bytes must be rearranged into words.
#include "digest/MD5.h"

#include <cstring>

// GCC's straight-line vectoriser gathers the four chaining words into one vector store, which
// the next call reads back word by word; that detour lies on the digest's critical path (a short
// message pays it on every call), so this file keeps to scalar stores. Other compilers are left
// to their defaults.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__,
              "MD5 needs a little-endian or big-endian host");
constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Rewrites the first `words` four-byte groups of `bytes` in place as host words, first byte least
// significant. On a little-endian host the bytes already are those words.
inline void BytesToWords(unsigned char* bytes, unsigned words) {
    if constexpr (!kLittleEndianHost) {
        for (unsigned i = 0; i < words; ++i, bytes += 4) {
            const uint32_t word = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                                  uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
            std::memcpy(bytes, &word, sizeof word);
        }
    }
}

// The words of a block already in host order, read bytewise: they may live in a context's byte
// block.
struct HostWords {
    const unsigned char* bytes;
    uint32_t operator[](int i) const {
        uint32_t word;
        std::memcpy(&word, bytes + 4 * i, sizeof word);
        return word;
    }
};

// The words of a block of message bytes, each formed from its four bytes first byte least
// significant, read straight from the caller's buffer (no copy into the context).
struct MessageWords {
    const unsigned char* bytes;
    uint32_t operator[](int i) const {
        uint32_t word;
        std::memcpy(&word, bytes + 4 * i, sizeof word);
        if constexpr (!kLittleEndianHost) word = __builtin_bswap32(word);
        return word;
    }
};

// The words of a padded last block, each worked out when the compression asks for it, so the block
// is never written out and read back: the pending bytes, the marker byte 0x80 after them, zeros,
// and, when this block takes it, the message's bit count in words 14 and 15. A block after the one
// with the marker holds zeros and the count. The digest is the same as padding the bytes of
// `block` in place. Bytes after the pending ones are never read.
struct PaddedWords {
    const unsigned char* pending;  // `used` bytes
    uint32_t used;
    bool withMarker;
    bool withCount;
    uint32_t countLow, countHigh;

    uint32_t operator[](int i) const {
        if (withCount && i == 14) return countLow;
        if (withCount && i == 15) return countHigh;
        const uint32_t first = 4 * uint32_t(i);  // the word's first byte in the block
        if (first + 4 <= used) return MessageWords{pending}[i];
        if (!withMarker || first > used) return 0;
        // The word the marker falls in, after the pending bytes it shares.
        uint32_t word = 0x80u << (8 * (used - first));
        for (uint32_t j = first; j < used; ++j) word |= uint32_t{pending[j]} << (8 * (j - first));
        return word;
    }
};

inline uint32_t RotateLeft(uint32_t value, int shift) {
    return (value << shift) | (value >> (32 - shift));
}

// The chain runs through b alone: c and d are results of earlier steps, and a, the constant and the
// message word are summed before the round function of b is ready, so each step waits only on its
// round function, the rotation and the final addition.
inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t k, int s) {
    a += k + x;
    a += d ^ (b & (c ^ d));
    a = RotateLeft(a, s) + b;
}

// (b & d) | (c & ~d) as a sum of its two disjoint halves: the half without b is added early.
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t k, int s) {
    a += k + x;
    a += ~d & c;
    a += d & b;
    a = RotateLeft(a, s) + b;
}

inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t k, int s) {
    a += k + x;
    a += b ^ (c ^ d);
    a = RotateLeft(a, s) + b;
}

inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t k, int s) {
    a += k + x;
    a += c ^ (b | ~d);
    a = RotateLeft(a, s) + b;
}

// Always inlined so that the block loop of MD5Update keeps the chaining words in registers from one
// block to the next instead of passing them through the context.
template <typename Words>
[[gnu::always_inline]] inline void Compress(uint32_t state[4], Words x) {
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];

    StepF(a, b, c, d, x[0], 0xd76aa478, 7);
    StepF(d, a, b, c, x[1], 0xe8c7b756, 12);
    StepF(c, d, a, b, x[2], 0x242070db, 17);
    StepF(b, c, d, a, x[3], 0xc1bdceee, 22);
    StepF(a, b, c, d, x[4], 0xf57c0faf, 7);
    StepF(d, a, b, c, x[5], 0x4787c62a, 12);
    StepF(c, d, a, b, x[6], 0xa8304613, 17);
    StepF(b, c, d, a, x[7], 0xfd469501, 22);
    StepF(a, b, c, d, x[8], 0x698098d8, 7);
    StepF(d, a, b, c, x[9], 0x8b44f7af, 12);
    StepF(c, d, a, b, x[10], 0xffff5bb1, 17);
    StepF(b, c, d, a, x[11], 0x895cd7be, 22);
    StepF(a, b, c, d, x[12], 0x6b901122, 7);
    StepF(d, a, b, c, x[13], 0xfd987193, 12);
    StepF(c, d, a, b, x[14], 0xa679438e, 17);
    StepF(b, c, d, a, x[15], 0x49b40821, 22);

    StepG(a, b, c, d, x[1], 0xf61e2562, 5);
    StepG(d, a, b, c, x[6], 0xc040b340, 9);
    StepG(c, d, a, b, x[11], 0x265e5a51, 14);
    StepG(b, c, d, a, x[0], 0xe9b6c7aa, 20);
    StepG(a, b, c, d, x[5], 0xd62f105d, 5);
    StepG(d, a, b, c, x[10], 0x02441453, 9);
    StepG(c, d, a, b, x[15], 0xd8a1e681, 14);
    StepG(b, c, d, a, x[4], 0xe7d3fbc8, 20);
    StepG(a, b, c, d, x[9], 0x21e1cde6, 5);
    StepG(d, a, b, c, x[14], 0xc33707d6, 9);
    StepG(c, d, a, b, x[3], 0xf4d50d87, 14);
    StepG(b, c, d, a, x[8], 0x455a14ed, 20);
    StepG(a, b, c, d, x[13], 0xa9e3e905, 5);
    StepG(d, a, b, c, x[2], 0xfcefa3f8, 9);
    StepG(c, d, a, b, x[7], 0x676f02d9, 14);
    StepG(b, c, d, a, x[12], 0x8d2a4c8a, 20);

    StepH(a, b, c, d, x[5], 0xfffa3942, 4);
    StepH(d, a, b, c, x[8], 0x8771f681, 11);
    StepH(c, d, a, b, x[11], 0x6d9d6122, 16);
    StepH(b, c, d, a, x[14], 0xfde5380c, 23);
    StepH(a, b, c, d, x[1], 0xa4beea44, 4);
    StepH(d, a, b, c, x[4], 0x4bdecfa9, 11);
    StepH(c, d, a, b, x[7], 0xf6bb4b60, 16);
    StepH(b, c, d, a, x[10], 0xbebfbc70, 23);
    StepH(a, b, c, d, x[13], 0x289b7ec6, 4);
    StepH(d, a, b, c, x[0], 0xeaa127fa, 11);
    StepH(c, d, a, b, x[3], 0xd4ef3085, 16);
    StepH(b, c, d, a, x[6], 0x04881d05, 23);
    StepH(a, b, c, d, x[9], 0xd9d4d039, 4);
    StepH(d, a, b, c, x[12], 0xe6db99e5, 11);
    StepH(c, d, a, b, x[15], 0x1fa27cf8, 16);
    StepH(b, c, d, a, x[2], 0xc4ac5665, 23);

    StepI(a, b, c, d, x[0], 0xf4292244, 6);
    StepI(d, a, b, c, x[7], 0x432aff97, 10);
    StepI(c, d, a, b, x[14], 0xab9423a7, 15);
    StepI(b, c, d, a, x[5], 0xfc93a039, 21);
    StepI(a, b, c, d, x[12], 0x655b59c3, 6);
    StepI(d, a, b, c, x[3], 0x8f0ccc92, 10);
    StepI(c, d, a, b, x[10], 0xffeff47d, 15);
    StepI(b, c, d, a, x[1], 0x85845dd1, 21);
    StepI(a, b, c, d, x[8], 0x6fa87e4f, 6);
    StepI(d, a, b, c, x[15], 0xfe2ce6e0, 10);
    StepI(c, d, a, b, x[6], 0xa3014314, 15);
    StepI(b, c, d, a, x[13], 0x4e0811a1, 21);
    StepI(a, b, c, d, x[4], 0xf7537e82, 6);
    StepI(d, a, b, c, x[11], 0xbd3af235, 10);
    StepI(c, d, a, b, x[2], 0x2ad7d2bb, 15);
    StepI(b, c, d, a, x[9], 0xeb86d391, 21);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

inline void CompressBlock(MD5Context* context) {
    BytesToWords(context->block, 16);
    MD5Transform(context->state, reinterpret_cast<const uint32_t*>(context->block));
}

}  // namespace

extern "C" {

void MD5Init(MD5Context* context) {
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->bitCount[0] = 0;
    context->bitCount[1] = 0;
}

void MD5Update(MD5Context* context, const unsigned char* data, uint32_t length) {
    // An empty piece may come with a null pointer, which memcpy must not see.
    if (length == 0) return;
    const uint32_t t = context->bitCount[0];
    context->bitCount[0] = t + (length << 3);
    if (context->bitCount[0] < t) ++context->bitCount[1];
    context->bitCount[1] += length >> 29;

    const uint32_t used = (t >> 3) & 0x3f;
    if (used != 0) {
        const uint32_t room = 64 - used;
        if (length < room) {
            std::memcpy(context->block + used, data, length);
            return;
        }
        std::memcpy(context->block + used, data, room);
        CompressBlock(context);
        data += room;
        length -= room;
    }
    if (length >= 64) {
        uint32_t state[4] = {context->state[0], context->state[1], context->state[2],
                             context->state[3]};
        // Whole blocks are compressed where they lie; the result is the same as copying each into
        // the context and converting it there, and only the bytes left over are kept.
        do {
            Compress(state, MessageWords{data});
            data += 64;
            length -= 64;
        } while (length >= 64);
        std::memcpy(context->state, state, sizeof state);
    }
    std::memcpy(context->block, data, length);
}

void MD5Final(unsigned char digest[16], MD5Context* context) {
    const uint32_t used = (context->bitCount[0] >> 3) & 0x3f;
    const uint32_t countLow = context->bitCount[0], countHigh = context->bitCount[1];
    // Fewer than eight bytes after the marker: the count goes in a block of its own.
    if (used >= 56) {
        Compress(context->state, PaddedWords{context->block, used, true, false, 0, 0});
        Compress(context->state, PaddedWords{nullptr, 0, false, true, countLow, countHigh});
    } else {
        Compress(context->state,
                 PaddedWords{context->block, used, true, true, countLow, countHigh});
    }

    if (digest != nullptr) {
        for (int i = 0; i < 4; ++i) {
            digest[4 * i] = static_cast<unsigned char>(context->state[i]);
            digest[4 * i + 1] = static_cast<unsigned char>(context->state[i] >> 8);
            digest[4 * i + 2] = static_cast<unsigned char>(context->state[i] >> 16);
            digest[4 * i + 3] = static_cast<unsigned char>(context->state[i] >> 24);
        }
    }
    std::memset(context, 0, sizeof *context);
}

void MD5Transform(uint32_t state[4], const uint32_t block[16]) {
    Compress(state, HostWords{reinterpret_cast<const unsigned char*>(block)});
}

}  // extern "C"
