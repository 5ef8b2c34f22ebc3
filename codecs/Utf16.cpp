// UTF-16 decoding by steps and encoding of one character; the rules are in Utf16.h.
#include "codecs/Utf16.h"

#include "codecs/Unicode.h"

namespace codecs {
namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The character of a unit and, where there is one, the unit after it; the length is in units.
DecodeStep Combined(char16_t unit, const char16_t* next) {
    DecodeStep step;
    step.length = 1;
    if (IsHighSurrogate(unit) && next && IsLowSurrogate(*next)) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        step.code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(*next) - 0xDC00);
        step.length = 2;
        step.valid = true;
    } else if (IsSurrogate(unit)) {
        step.code = kReplacementCharacter;
    } else {
        step.code = unit;
        step.valid = true;
    }
    return step;
}

}  // namespace

DecodeStep UTF16At(std::u16string_view units, size_t at) {
    if (at >= units.size()) return DecodeStep{};
    // The last unit gets a null pointer, so a high surrogate there is a bad piece of one unit.
    return Combined(units[at], at + 1 < units.size() ? &units[at + 1] : nullptr);
}

DecodeStep UTF16At(std::string_view bytes, size_t at, ByteOrder order) {
    if (at >= bytes.size()) return DecodeStep{};
    // Returned directly because its length is already in bytes and must not be doubled below.
    if (bytes.size() - at < 2) return DecodeStep{kReplacementCharacter, 1, false};
    const char16_t unit = char16_t(UnitAt(bytes, at, 2, order));
    char16_t next = 0;
    const bool hasNext = bytes.size() - at >= 4;
    if (hasNext) next = char16_t(UnitAt(bytes, at + 2, 2, order));
    DecodeStep step = Combined(unit, hasNext ? &next : nullptr);
    // Combined counts units, so one becomes two bytes and a pair four; an unpaired surrogate skips
    // two bytes, leaving the following unit to be decoded on its own.
    step.length *= 2;
    return step;
}

size_t EncodeUTF16(char32_t code, char16_t (&out)[2]) {
    // Replaced before the size test, so a bad value takes the one-unit path.
    if (!IsScalarValue(code)) code = kReplacementCharacter;
    if (code < 0x10000) {
        out[0] = char16_t(code);
        return 1;
    }
    // What is left fits in twenty bits, ten for each half: U+1F600 leaves 0xF600, giving D83D and
    // DE00.
    code -= 0x10000;
    out[0] = char16_t(0xD800 + (code >> 10));
    out[1] = char16_t(0xDC00 + (code & 0x3FF));
    return 2;
}

void AppendUTF16(std::u16string& units, char32_t code) {
    char16_t pair[2];
    units.append(pair, EncodeUTF16(code, pair));
}

void AppendUTF16(std::string& bytes, char32_t code, ByteOrder order) {
    char16_t pair[2];
    const size_t count = EncodeUTF16(code, pair);
    // The order applies within each unit, never to the pair: the high surrogate comes first either
    // way, so U+1F600 in little-endian is 3D D8 00 DE.
    for (size_t k = 0; k < count; ++k) AppendUnit(bytes, pair[k], 2, order);
}

}  // namespace codecs
