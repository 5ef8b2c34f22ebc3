// The one UTF-16 decoder and encoder, over units and over bytes in both orders, surrogates and
// cut input included.
#include "codecs/Utf16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/DecodeSteps.h"

namespace {

using codecs::ByteOrder;
using Piece = codecs::DecodeStep;

// Each call decodes the one step that starts at the given offset, and the offsets and lengths here
// count 16-bit units.
std::vector<Piece> Pieces(std::u16string_view units) {
    return StepsOver(units.size(), [&](size_t at) { return codecs::UTF16At(units, at); });
}

// The same walk with offsets and lengths in bytes, so a whole unit is 2 and a pair is 4.
std::vector<Piece> Pieces(std::string_view bytes, ByteOrder order) {
    return StepsOver(bytes.size(), [&](size_t at) { return codecs::UTF16At(bytes, at, order); });
}

// The units as big-endian and as little-endian bytes, and a last odd byte after them.
std::string BytesOf(std::u16string_view units, ByteOrder order, std::string odd = "") {
    std::string bytes;
    for (char16_t unit : units) {
        // The bytes are split by hand, not by the codec, so the expected values don't depend on
        // the code under test. 0xD83D gives D8 3D in big-endian order and 3D D8 in little-endian.
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += order == ByteOrder::kBigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes + odd;
}

// The code that comes with a failed step. U+FFFD is also a real character, so only the step's
// valid flag tells the two apart.
constexpr char32_t kBad = 0xFFFD;

TEST(Utf16, StepsOverUnits) {
    struct Row {
        const char* name;
        std::u16string units;
        std::vector<Piece> pieces;
    };
    // A piece is the code, the length taken and whether it was valid. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A bad surrogate takes just one unit, so the unit after it is
    // looked at afresh: in D800 D83D DE00 the first fails alone and the other two still form a
    // pair.
    const std::vector<Row> rows = {
        {"empty", u"", {}},
        {"ASCII and U+FFFF", u"A\uFFFF", {{'A', 1, true}, {0xFFFF, 1, true}}},
        {"a pair", u"\xD83D\xDE00", {{0x1F600, 2, true}}},
        {"the first pair", u"\xD800\xDC00", {{0x10000, 2, true}}},
        {"the last pair", u"\xDBFF\xDFFF", {{0x10FFFF, 2, true}}},
        {"a high surrogate at the end", u"a\xD83D", {{'a', 1, true}, {kBad, 1, false}}},
        {"a high surrogate before ASCII", u"\xD83D" u"b", {{kBad, 1, false}, {'b', 1, true}}},
        {"a lone low surrogate", u"\xDE00", {{kBad, 1, false}}},
        {"low then high is no pair", u"\xDC00\xD800", {{kBad, 1, false}, {kBad, 1, false}}},
        {"two highs then a low", u"\xD800\xD83D\xDE00", {{kBad, 1, false}, {0x1F600, 2, true}}},
        {"just outside the surrogates", u"\uD7FF\uE000", {{0xD7FF, 1, true}, {0xE000, 1, true}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Pieces(row.units), row.pieces);
        // Over bytes, in either order, the same pieces with lengths in bytes.
        std::vector<Piece> inBytes = row.pieces;
        // A bad unit takes both of its bytes too, so a length of 1 becomes 2 and a pair's 2
        // becomes 4. Codes and valid flags stay the same.
        for (Piece& piece : inBytes) piece.length *= 2;
        for (ByteOrder order : {ByteOrder::kBigEndian, ByteOrder::kLittleEndian}) {
            SCOPED_TRACE(order == ByteOrder::kBigEndian ? "big-endian" : "little-endian");
            EXPECT_EQ(Pieces(BytesOf(row.units, order), order), inBytes);
        }
    }
}

TEST(Utf16, StepsOverBytes) {
    struct Row {
        const char* name;
        std::string bytes;
        ByteOrder order;
        std::vector<Piece> pieces;
    };
    const auto big = ByteOrder::kBigEndian, little = ByteOrder::kLittleEndian;
    // Literals such as "\x00" "A" are split because A is a hex digit and would otherwise join the
    // escape. Read in the wrong order, D8 3D DE 00 becomes 3DD8 and 00DE, both outside the
    // surrogate range, so the mistake yields valid characters and no error. An odd last byte is a
    // bad step of length 1, and a high surrogate before it fails separately with its own 2 bytes.
    const std::vector<Row> rows = {
        {"big-endian A", std::string("\x00" "A", 2), big, {{'A', 2, true}}},
        {"little-endian A", std::string("A\x00", 2), little, {{'A', 2, true}}},
        {"big-endian bytes read as little-endian", std::string("\x00" "A", 2), little,
         {{0x4100, 2, true}}},
        {"a big-endian pair", std::string("\xD8\x3D\xDE\x00", 4), big, {{0x1F600, 4, true}}},
        {"a little-endian pair", std::string("\x3D\xD8\x00\xDE", 4), little, {{0x1F600, 4, true}}},
        {"a pair in the wrong order is two lone units", std::string("\xD8\x3D\xDE\x00", 4),
         little,
         {{0x3DD8, 2, true}, {0x00DE, 2, true}}},
        {"an odd byte alone", "A", big, {{kBad, 1, false}}},
        {"an odd byte after a unit", std::string("\x00" "AB", 3), big,
         {{'A', 2, true}, {kBad, 1, false}}},
        {"a high surrogate then an odd byte", "\xD8\x3D\xDE", big,
         {{kBad, 2, false}, {kBad, 1, false}}},
        {"a little-endian high surrogate then an odd byte", std::string("\x3D\xD8\x00", 3), little,
         {{kBad, 2, false}, {kBad, 1, false}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Pieces(row.bytes, row.order), row.pieces);
    }
    // At the very end of the input the step is invalid and has length 0, so a loop that advances
    // by the length must check the end itself or it will never move on.
    EXPECT_EQ(codecs::UTF16At(std::string_view("ab"), 2, big), Piece({kBad, 0, false}));
    EXPECT_EQ(codecs::UTF16At(std::u16string_view(u"ab"), 2), Piece({kBad, 0, false}));
}

TEST(Utf16, Encode) {
    struct Row {
        const char* name;
        char32_t code;
        std::u16string units;
    };
    // For 0x1F600 the encoder splits 0xF600, what is left after taking off 0x10000, into 0x3D and
    // 0x200, giving D83D DE00. Codes that are no character become U+FFFD; cut to 16 bits, 0x110041
    // would pass for the letter A.
    const std::vector<Row> rows = {
        {"ASCII", 'A', u"A"},
        {"the last of the basic plane", 0xFFFF, u"\uFFFF"},
        {"the first pair", 0x10000, u"\xD800\xDC00"},
        {"a face", 0x1F600, u"\xD83D\xDE00"},
        {"the last pair", 0x10FFFF, u"\xDBFF\xDFFF"},
        {"a high surrogate as U+FFFD", 0xD800, u"\uFFFD"},
        {"a low surrogate as U+FFFD", 0xDFFF, u"\uFFFD"},
        {"past U+10FFFF as U+FFFD, not its low 16 bits", 0x110041, u"\uFFFD"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from a non-empty string shows that the units are appended and what was there is
        // kept.
        std::u16string units = u"x";
        codecs::AppendUTF16(units, row.code);
        EXPECT_EQ(units, u"x" + row.units);
        for (ByteOrder order : {ByteOrder::kBigEndian, ByteOrder::kLittleEndian}) {
            SCOPED_TRACE(order == ByteOrder::kBigEndian ? "big-endian" : "little-endian");
            std::string bytes;
            codecs::AppendUTF16(bytes, row.code, order);
            EXPECT_EQ(bytes, BytesOf(row.units, order));
        }
    }
}

// Every character, written and read again, is itself and takes every unit written.
TEST(Utf16, EveryScalarValueBothWays) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        // Jumps over D800 to DFFF, since the encoder turns surrogates into U+FFFD and they could
        // not come back as themselves.
        if (code == 0xD800) code = 0xE000;
        char16_t units[2];
        const size_t length = codecs::EncodeUTF16(code, units);
        // The view covers only the units written, as units[1] is left unset for a one-unit
        // character.
        const codecs::DecodeStep step = codecs::UTF16At(std::u16string_view(units, length), 0);
        if (!step.valid || step.code != code || step.length != length) {
            ADD_FAILURE() << "U+" << std::hex << uint32_t(code);
            // Stops at the first failure, so one fault doesn't report over a million characters.
            break;
        }
    }
}

// The host's units are in this machine's order: the named order is the one its integers have.
TEST(Utf16, MachineOrderIsTheMachinesOwn) {
    // The two bytes differ, so the one that comes first in memory tells the order: 01 on a
    // big-endian machine, 02 on a little-endian one.
    const uint16_t unit = 0x0102;
    unsigned char bytes[2];
    std::memcpy(bytes, &unit, sizeof unit);
    EXPECT_EQ(codecs::kMachineOrder,
              bytes[0] == 0x01 ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian);
    const uint32_t wide = 0x01020304;
    // The string is given its full size first, because memcpy writes into it and cannot make it
    // grow.
    std::string four(sizeof wide, '\0');
    std::memcpy(four.data(), &wide, sizeof wide);
    // Four different bytes make any swap show. Reading them in the machine's order must give the
    // integer they were copied from, and AppendUnit below must give the same bytes back.
    EXPECT_EQ(codecs::UnitAt(four, 0, 4, codecs::kMachineOrder), wide);
    std::string back;
    codecs::AppendUnit(back, wide, 4, codecs::kMachineOrder);
    EXPECT_EQ(back, four);
}

}  // namespace
