// The project's one UTF-8 decoder and encoder. The decoder is a step: the character at a
// position and its length, or the length of the bad piece there, so that each caller applies its
// own rule for bad bytes (a U+FFFD for the piece, one for each byte, an escape, a refusal).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "codecs/Unicode.h"

namespace codecs {

// The sequence that starts at bytes[at]: its bytes, or those of the maximal invalid subpart (the
// longest start of a well-formed sequence, or else the one byte). Overlong forms, surrogates
// (ED A0..BF) and values above U+10FFFF are invalid, so "E2 82 41" is a piece of two bytes then
// 'A', and "C0 AF" two pieces of one byte each; every byte of a piece after its first is a
// continuation byte.
DecodeStep UTF8At(std::string_view bytes, size_t at);

// Whether the byte continues a sequence (10xxxxxx) rather than starting one, for callers that
// count characters of text they do not check.
constexpr bool IsUTF8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The longest UTF-8 encoding of a character, in bytes.
constexpr size_t kMostUTF8Bytes = 4;
// Writes the character's UTF-8 bytes to out and returns how many (1 to 4). A surrogate or a value
// above U+10FFFF is written as U+FFFD: no caller wants bytes that are not UTF-8.
size_t EncodeUTF8(char32_t code, char (&out)[kMostUTF8Bytes]);
void AppendUTF8(std::string& out, char32_t code);

// The length of the longest well-formed UTF-8 start of the bytes.
size_t UTF8Prefix(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 (no surrogates, no overlong forms, nothing past
// U+10FFFF).
bool IsUTF8(std::string_view bytes);

}  // namespace codecs
