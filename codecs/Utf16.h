// The project's one UTF-16 decoder and encoder, over units in memory or over bytes in a byte
// order the caller names. As with UTF-8, the decoder is a step and the caller applies its own
// rule to a bad piece.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "codecs/ByteOrder.h"
#include "codecs/Unicode.h"

namespace codecs {

// The character at units[at], one unit or two: a unit outside D800..DFFF, or a high surrogate
// (D800..DBFF) with a low one (DC00..DFFF) after it. A surrogate without its partner is a bad
// piece of one unit.
DecodeStep UTF16At(std::u16string_view units, size_t at);
// The same over bytes in the order given; `at` and the length count bytes, and a lone last byte
// is a bad piece of its own.
DecodeStep UTF16At(std::string_view bytes, size_t at, ByteOrder order);

// Writes the character's units to out and returns how many (1, or 2 for a pair). A surrogate or a
// value above U+10FFFF is written as U+FFFD, so a unit that is no character is never kept.
size_t EncodeUTF16(char32_t code, char16_t (&out)[2]);
void AppendUTF16(std::u16string& units, char32_t code);
// The character's units as bytes in the order given.
void AppendUTF16(std::string& bytes, char32_t code, ByteOrder order);

}  // namespace codecs
