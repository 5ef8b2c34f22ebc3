// Text encoding conversion for our host runtime: bytes in one of the host's encoding identifiers
// to code points and back. Pure functions of their arguments, built on the project's codecs
// (codecs/), which hold the one table or decoder of each encoding.
//
// Rules, the same for every caller:
// - UTF-16 and UTF-32 bytes are in this machine's own byte order. No byte-order mark is written,
//   and a leading one in input is an ordinary U+FEFF.
// - Decoding never fails on bad input; each bad piece becomes U+FFFD:
//   UTF-8: one U+FFFD per maximal invalid subpart (the longest start of a well-formed sequence,
//     or else a single byte), so "E2 82 41" gives U+FFFD 'A' and "C0 AF" gives two U+FFFD.
//     Overlong forms, surrogates (ED A0..BF) and values above U+10FFFF are invalid.
//   UTF-16: an unpaired surrogate unit gives U+FFFD; an odd trailing byte gives one U+FFFD.
//   UTF-32: a unit above 0x10FFFF or in D800..DFFF gives U+FFFD; 1 to 3 trailing bytes give one.
//   ASCII: a byte of 0x80 or more gives U+FFFD.
//   Mac Roman: 0x00..0x7F as ASCII, 0x80..0xFF by the Mac OS Roman table with 0xDB = U+20AC and
//     0xF0 = U+F8FF; every byte decodes.
// - Encoding to ASCII or Mac Roman writes '?' for a character without a byte there. Encoding to
//   UTF-8/16/32 writes a surrogate code point or one above U+10FFFF as U+FFFD.
// - Raw bytes (kNoEncoding) have no characters: Decode and Encode give nullopt for it, and
//   Convert gives nullopt when exactly one side is raw.
// - Convert(bytes, e, e) gives the bytes unchanged (not checked, not repaired) for every known e.
// - An unknown encoding identifier gives nullopt everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

constexpr uint32_t kMacRoman = 0;
constexpr uint32_t kUTF16 = 0x0100;
constexpr uint32_t kASCII = 0x0600;
constexpr uint32_t kUTF8 = 0x08000100;
constexpr uint32_t kUTF32 = 0x0C000100;
constexpr uint32_t kNoEncoding = 0xFFFF;

// "MacRoman", "UTF-16", "ASCII", "UTF-8", "UTF-32" or "raw"; nullptr for an unknown identifier.
const char* EncodingName(uint32_t encoding);
bool IsKnownEncoding(uint32_t encoding);

// nullopt for kNoEncoding or an unknown identifier.
std::optional<std::u32string> Decode(std::string_view bytes, uint32_t encoding);
std::optional<std::string> Encode(std::u32string_view text, uint32_t encoding);

// Decode from `from`, encode to `to`. nullopt for an unknown identifier on either side, or when
// exactly one side is kNoEncoding.
std::optional<std::string> Convert(std::string_view bytes, uint32_t from, uint32_t to);

}  // namespace host
