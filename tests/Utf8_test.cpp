// The one UTF-8 decoder, step by step, at the edges of well-formed UTF-8, and its encoder.
#include "codecs/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DecodeSteps.h"

namespace {

using Piece = codecs::DecodeStep;

// The bytes cut into the decoder's steps.
std::vector<Piece> Pieces(std::string_view bytes) {
    // The decoder gets the whole text and an offset, not a shortened copy, so each step sees the
    // real end of the input and a character cut there shows up as cut.
    return StepsOver(bytes.size(), [&](size_t at) { return codecs::UTF8At(bytes, at); });
}

// A well-formed U+FFFD in the input has this same code, so only the valid flag tells it from a
// decoding error.
constexpr char32_t kBad = 0xFFFD;
Piece Good(char32_t code, size_t length) { return {code, length, true}; }
// The length says how many bytes one error consumes: Bad(2) is a single replacement for two bytes,
// while Bad(1), Bad(1) is two replacements.
Piece Bad(size_t length) { return {kBad, length, false}; }

// An ill-formed sequence is consumed as the longest start that could still have become a
// character, or one byte if there is none. E2 82 followed by 'A' gives Bad(2) and then 'A',
// because E2 82 could go on. E0 80 80 gives three Bad(1), because 80 cannot follow E0 and each 80
// then stands alone.
TEST(Utf8, Steps) {
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<Piece> pieces;
    };
    // Literals such as "\xC3" "A" are split because a hex escape takes in every hex digit after
    // it, and 'A' would become part of the number. The euro row decodes as 0x2 << 12 | 0x02 << 6 |
    // 0x2C = 0x20AC.
    const std::vector<Row> rows = {
        {"empty", "", {}},
        {"ASCII", "A", {Good('A', 1)}},
        {"NUL is a character", std::string(1, '\0'), {Good(0, 1)}},
        {"the first of two bytes", "\xC2\x80", {Good(0x80, 2)}},
        {"the last of two bytes", "\xDF\xBF", {Good(0x7FF, 2)}},
        {"the first of three bytes", "\xE0\xA0\x80", {Good(0x800, 3)}},
        {"just below the surrogates", "\xED\x9F\xBF", {Good(0xD7FF, 3)}},
        {"just above the surrogates", "\xEE\x80\x80", {Good(0xE000, 3)}},
        {"the last of three bytes", "\xEF\xBF\xBF", {Good(0xFFFF, 3)}},
        {"the first of four bytes", "\xF0\x90\x80\x80", {Good(0x10000, 4)}},
        {"the last code point", "\xF4\x8F\xBF\xBF", {Good(0x10FFFF, 4)}},
        {"the euro sign then ASCII", "\xE2\x82\xAC!", {Good(0x20AC, 3), Good('!', 1)}},
        {"C0 is never a lead", "\xC0\xAF", {Bad(1), Bad(1)}},
        {"C1 is never a lead", "\xC1\xBF", {Bad(1), Bad(1)}},
        {"overlong three bytes: E0 80", "\xE0\x80\x80", {Bad(1), Bad(1), Bad(1)}},
        {"overlong three bytes: E0 9F", "\xE0\x9F\xBF", {Bad(1), Bad(1), Bad(1)}},
        {"a high surrogate: ED A0", "\xED\xA0\x80", {Bad(1), Bad(1), Bad(1)}},
        {"a low surrogate: ED BF", "\xED\xBF\xBF", {Bad(1), Bad(1), Bad(1)}},
        {"overlong four bytes: F0 8F", "\xF0\x8F\xBF\xBF", {Bad(1), Bad(1), Bad(1), Bad(1)}},
        {"past U+10FFFF: F4 90", "\xF4\x90\x80\x80", {Bad(1), Bad(1), Bad(1), Bad(1)}},
        {"F5 is never a lead", "\xF5\x80\x80\x80", {Bad(1), Bad(1), Bad(1), Bad(1)}},
        {"F8, FE and FF lead nothing", "\xF8\xFE\xFF", {Bad(1), Bad(1), Bad(1)}},
        {"a lone continuation byte", "\x80" "A\xBF", {Bad(1), Good('A', 1), Bad(1)}},
        {"two bytes cut at the end", "\xC3", {Bad(1)}},
        {"two bytes cut by ASCII", "\xC3" "A", {Bad(1), Good('A', 1)}},
        {"three bytes cut at the end", "\xE2\x82", {Bad(2)}},
        {"three bytes cut by ASCII", "\xE2\x82" "A", {Bad(2), Good('A', 1)}},
        {"three bytes cut by a lead", "\xE1\x80\xE1\x80\x80", {Bad(2), Good(0x1000, 3)}},
        {"four bytes cut after three", "\xF0\x9F\x98", {Bad(3)}},
        {"four bytes cut by ASCII", "\xF0\x9F\x98" "A", {Bad(3), Good('A', 1)}},
        {"the last code point cut", "\xF4\x8F\xBF", {Bad(3)}},
        {"four bytes cut after two", "\xF0\x90" "x", {Bad(2), Good('x', 1)}},
        {"a fifth continuation byte", "\xF0\x9F\x98\x80\x80", {Good(0x1F600, 4), Bad(1)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing whole vectors checks the number and order of steps as well as each code,
        // length and valid flag.
        EXPECT_EQ(Pieces(row.bytes), row.pieces);
    }
}

TEST(Utf8, StepAtOrPastTheEndTakesNothing) {
    // Offset 2 is exactly the end of "ab". size_t(-1) is the largest offset, where at + 1 wraps to
    // 0, so a bounds check that adds to the offset first would wrongly pass.
    for (size_t at : {size_t(2), size_t(3), size_t(-1)}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(codecs::UTF8At("ab", at), Bad(0));
    }
}

// Over every pair of bytes, each step's piece is maximal: a valid piece is the shortest form of
// its character, a bad piece longer than a byte can still be completed, and no bad piece could
// have taken the byte after it.
TEST(Utf8, EveryPairOfBytesCutIntoMaximalPieces) {
    // Three continuation bytes are enough to finish even a four-byte character. The start must
    // already hold its second byte: E0 alone would fail here, since E0 80 is overlong, though E0
    // A0 80 is valid. Both calls below pass two bytes.
    auto completes = [](std::string start) {
        start += "\x80\x80\x80";
        return codecs::UTF8At(start, 0).valid;
    };
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // Braces make a string of these two bytes; parentheses would select the constructor
            // taking a count and a fill character.
            const std::string bytes{char(first), char(second)};
            size_t at = 0;
            for (const Piece& piece : Pieces(bytes)) {
                SCOPED_TRACE(testing::Message() << std::hex << first << " " << second << " at " << at);
                ASSERT_GE(piece.length, 1u);
                const std::string taken = bytes.substr(at, piece.length);
                if (piece.valid) {
                    // Encoding the code again must give back the very bytes taken, which rules out
                    // overlong forms: C0 80 accepted as U+0000 would come back as the single byte
                    // 00.
                    std::string again;
                    codecs::AppendUTF8(again, piece.code);
                    EXPECT_EQ(again, taken);
                } else {
                    EXPECT_EQ(piece.code, kBad);
                    // Checking starts at the second byte, since the first may be a lead or any
                    // stray byte.
                    for (size_t k = 1; k < taken.size(); ++k)
                        EXPECT_TRUE(codecs::IsUTF8Continuation(static_cast<unsigned char>(taken[k])));
                    // A one-byte error may be hopeless, like FF, so only longer ones must be
                    // completable.
                    if (piece.length > 1) {
                        EXPECT_TRUE(completes(taken));
                    }
                    // With two bytes this applies to a bad first byte alone. For C3 41, C3 41 80
                    // 80 80 must not start with a valid character, or the decoder gave up on C3
                    // too early.
                    if (at + piece.length < bytes.size()) {
                        EXPECT_FALSE(completes(bytes.substr(at, piece.length + 1)));
                    }
                }
                at += piece.length;
            }
            // The lengths must add up to the input, so no byte is skipped or counted twice.
            EXPECT_EQ(at, bytes.size());
        }
    }
}

TEST(Utf8, Encode) {
    struct Row {
        const char* name;
        char32_t code;
        std::string bytes;
    };
    // Each length is tested at both ends of its range; 0x7FF, for example, splits into 0x1F and
    // 0x3F, giving DF BF. Surrogates and values above 0x10FFFF have no encoding and come out as EF
    // BF BD.
    const std::vector<Row> rows = {
        {"NUL", 0, std::string(1, '\0')},
        {"the last of one byte", 0x7F, "\x7F"},
        {"the first of two bytes", 0x80, "\xC2\x80"},
        {"the last of two bytes", 0x7FF, "\xDF\xBF"},
        {"the first of three bytes", 0x800, "\xE0\xA0\x80"},
        {"the last of three bytes", 0xFFFF, "\xEF\xBF\xBF"},
        {"the first of four bytes", 0x10000, "\xF0\x90\x80\x80"},
        {"the last code point", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {"a high surrogate as U+FFFD", 0xD800, "\xEF\xBF\xBD"},
        {"a low surrogate as U+FFFD", 0xDFFF, "\xEF\xBF\xBD"},
        {"past U+10FFFF as U+FFFD", 0x110000, "\xEF\xBF\xBD"},
        {"the largest unit as U+FFFD", 0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Existing text shows that the encoder appends and does not overwrite.
        std::string out = "x";
        codecs::AppendUTF8(out, row.code);
        EXPECT_EQ(out, "x" + row.bytes);
    }
}

// Every character, written and read again, is itself and takes every byte written.
TEST(Utf8, EveryScalarValueBothWays) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        // Surrogates are skipped because the encoder replaces them with U+FFFD, so they could not
        // come back as themselves.
        if (code == 0xD800) code = 0xE000;
        char bytes[codecs::kMostUTF8Bytes];
        const size_t length = codecs::EncodeUTF8(code, bytes);
        // The buffer has no terminating NUL, so the view needs the written length.
        const codecs::DecodeStep step = codecs::UTF8At(std::string_view(bytes, length), 0);
        if (!step.valid || step.code != code || step.length != length) {
            ADD_FAILURE() << "U+" << std::hex << uint32_t(code);
            // Stopping at the first mismatch keeps a broken codec from reporting over a million
            // failures.
            break;
        }
    }
}

TEST(Utf8, PrefixAndCheck) {
    struct Row {
        const char* name;
        std::string bytes;
        // Counted in bytes, not characters, and ending before a cut or ill-formed sequence: "ab"
        // followed by E2 82 gives 2.
        size_t prefix;
    };
    const std::vector<Row> rows = {
        {"empty", "", 0},
        {"ASCII", "abc", 3},
        {"two-byte UTF-8", "caf\xC3\xA9", 5},
        {"stops at FF", "ab\xC3\xA9\xFF" "cd", 4},
        {"a surrogate", "\xED\xA0\x80", 0},
        {"cut at the end", "ab\xE2\x82", 2},
        {"an overlong slash", "a\xC0\xAF", 1},
        {"four bytes whole", "\xF0\x9F\x98\x80", 4},
        {"NUL is UTF-8", std::string("a\0b", 3), 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(codecs::UTF8Prefix(row.bytes), row.prefix);
        // Text is UTF-8 exactly when its valid prefix covers all of it, so empty text passes with
        // 0 == 0.
        EXPECT_EQ(codecs::IsUTF8(row.bytes), row.prefix == row.bytes.size());
    }
}

TEST(Utf8, ContinuationBytes) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // The range 80 to BF is the bytes whose top two bits are 10.
        EXPECT_EQ(codecs::IsUTF8Continuation(static_cast<unsigned char>(byte)),
                  byte >= 0x80 && byte <= 0xBF);
    }
}

}  // namespace
