// MD5 message digest (RFC 1321), computed incrementally in a context the caller owns; used by the
// machine identifier. Nothing is allocated and no state is kept outside the context.
#pragma once

#include <cstdint>

extern "C" {

struct MD5Context {
    uint32_t state[4];     // chaining words A, B, C, D
    uint32_t bitCount[2];  // message bits taken so far, modulo 2^64, low word first
    unsigned char
        block[64];  // the current incomplete block: (bitCount[0] / 8) % 64 bytes at its start
};

// Sets the initial chaining words and a zero count; `block` is left as it is.
void MD5Init(MD5Context* context);

// Takes `length` more bytes of the message; any division of a message into calls gives the same
// digest.
void MD5Update(MD5Context* context, const unsigned char* data, uint32_t length);

// Pads the message, writes the 16-byte digest (nothing when `digest` is null) and sets every field
// of the context to zero; the context needs MD5Init again before reuse.
void MD5Final(unsigned char digest[16], MD5Context* context);

// The compression function: adds the result of the 64 steps over one block of sixteen words (each
// already in host order, formed from its four bytes least significant first) into `state`.
void MD5Transform(uint32_t state[4], const uint32_t block[16]);

}  // extern "C"
