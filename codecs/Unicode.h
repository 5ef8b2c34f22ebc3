// What every codec here agrees on about code points: which are characters, what stands in for
// a piece that is none, and the step each decoder takes.
#pragma once
#include <cstddef>

namespace codecs {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// D800..DFFF: halves of a UTF-16 pair, never characters of their own.
constexpr bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// A code point that UTF-8, UTF-16 and UTF-32 can carry: up to U+10FFFF, no surrogate.
constexpr bool IsScalarValue(char32_t code) { return code <= 0x10FFFF && !IsSurrogate(code); }

// One step of a decoder: the character at a position and the units it took, or the length of
// the bad piece there, which the caller replaces, escapes or refuses by its own rule.
struct DecodeStep {
    // The character when valid, U+FFFD otherwise.
    char32_t code = kReplacementCharacter;
    // Units taken (bytes for UTF-8 and for a decoder over bytes); 0 only at or past the end.
    size_t length = 0;
    bool valid = false;

    constexpr bool operator==(const DecodeStep& other) const {
        return code == other.code && length == other.length && valid == other.valid;
    }
};

}  // namespace codecs
