// Tests of the MD5 digest against digests published with RFC 1321 and digests of fixed messages
// computed with coreutils md5sum; none of them depends on the host's byte order.
#include "digest/MD5.h"
#include "tests/support/DigestHex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the characters alone, without a terminating zero, which would otherwise be hashed as part
// of the message.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Feeds `message` in pieces of the given sizes, then whatever is left in one more call.
std::string DigestInPieces(const Bytes& message, const std::vector<uint32_t>& pieces) {
    // The pieces must not add up to more than the message: the remainder is an unsigned
    // subtraction and would wrap. When they use it up exactly, as 200 pieces of 1 do, the last
    // update passes zero bytes.
    MD5Context context;
    MD5Init(&context);
    size_t offset = 0;
    for (uint32_t piece : pieces) {
        MD5Update(&context, message.data() + offset, piece);
        offset += piece;
    }
    MD5Update(&context, message.data() + offset, static_cast<uint32_t>(message.size() - offset));
    unsigned char digest[16];
    MD5Final(digest, &context);
    return DigestHex(digest);
}

// With no pieces the whole message goes through the one closing update.
std::string DigestOf(const Bytes& message) { return DigestInPieces(message, {}); }

// What MD5Init must load. As bytes, least significant first, the first word is 01 23 45 67.
std::array<uint32_t, 4> InitialState() { return {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}; }

// Copied into an array so that EXPECT_EQ compares the four values and not the address of the
// context's member.
std::array<uint32_t, 4> StateOf(const MD5Context& context) {
    return {context.state[0], context.state[1], context.state[2], context.state[3]};
}

// 200 bytes that differ from their neighbours, so a piece fed twice or skipped changes the digest.
Bytes Sequence200() {
    Bytes message(200);
    // The cast keeps the value modulo 256: index 36 gives 255 and index 37 gives 262, stored as 6.
    // Because 7 is odd, values repeat only after 256 steps, so all 200 bytes differ from each
    // other.
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<unsigned char>(i * 7 + 3);
    return message;
}
// The digest of all 200 bytes of Sequence200. It has to be computed anew if that formula or length
// changes.
const char kSequence200Digest[] = "4c79b81ac94bad7a875519ce6b964c66";

TEST(MD5Test, GivesTheDigestsOfTheRfc1321TestSuite) {
    struct Row {
        const char* name;
        std::string input;
        const char* expected;
    };
    const Row rows[] = {
        {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"eight times 1234567890",
         "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DigestOf(BytesOf(row.input)), row.expected);
    }
}

// 55 bytes leave room for the count in the last block; 56 to 63 push it into a block of its own.
TEST(MD5Test, PadsMessagesAroundTheBlockBoundaries) {
    struct Row {
        const char* name;
        size_t length;
        const char* expected;
    };
    // Padding takes at least 9 bytes, one marker and eight for the count. 55 + 9 is exactly 64,
    // while 56 + 9 is 65 and needs a second block. The same step returns one block later, at 119
    // and 120.
    const Row rows[] = {
        {"55, count fits", 55, "ef1772b6dff9a122358552954ad0df65"},
        {"56, count spills", 56, "3b0c8ac703f828b04c6c197006d17218"},
        {"57", 57, "652b906d60af96844ebd21b674f35e93"},
        {"63, marker ends the block", 63, "b06521f39153d618550606be297466d5"},
        {"64, one whole block", 64, "014842d480b571495a4a0363793f7367"},
        {"65", 65, "c743a45e0d2e6a95cb859adae0248435"},
        {"119, second block's count fits", 119, "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {"120, second block's count spills", 120, "5f61c0ccad4cac44c75ff505e1f1e537"},
        {"127", 127, "020406e1d05cdc2aa287641f7ae2cc39"},
        {"128, two whole blocks", 128, "e510683b3f5ffe4093d021808bc6ff70"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DigestOf(Bytes(row.length, 'a')), row.expected);
    }
}

TEST(MD5Test, AnyDivisionIntoUpdatesGivesTheSameDigest) {
    struct Row {
        const char* name;
        std::vector<uint32_t> pieces;  // the rest of the 200 bytes follows in one call
    };
    // In the row with empty updates, 10 and 54 fill one block exactly. In {63, 2} the second piece
    // completes the block with one byte and leaves one pending. In {1, 130} the 131 bytes make two
    // blocks with 3 left over.
    const Row rows[] = {
        {"whole", {}},
        {"byte by byte", std::vector<uint32_t>(200, 1)},
        {"pieces of 7", std::vector<uint32_t>(28, 7)},
        {"empty updates in between", {0, 10, 0, 0, 54, 0}},
        {"straddling the first boundary", {63, 2}},
        {"a whole block, then straddling the next", {64, 63, 2}},
        {"one pending byte, then two blocks at once", {1, 130}},
        {"one short of a block each time", {63, 63, 63}},
        {"55 then 9", {55, 9, 55}},
    };
    const Bytes message = Sequence200();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DigestInPieces(message, row.pieces), kSequence200Digest);
    }
}

// An update of zero bytes must not touch its pointer, both on a new context and with three bytes
// pending. The result is still the digest of "abc".
TEST(MD5Test, EmptyUpdatesMayPassANullPointer) {
    const Bytes abc = BytesOf("abc");
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, nullptr, 0);
    MD5Update(&context, abc.data(), 3);
    MD5Update(&context, nullptr, 0);
    unsigned char digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(DigestHex(digest), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, GivesTheDigestOfAMillionLetters) {
    const Bytes message(1000000, 'a');
    // 999 pieces of 1000 leave the last 1000 bytes for the closing update. As 1000 is 15 blocks
    // and 40 bytes, the number of pending bytes shifts from call to call.
    EXPECT_EQ(DigestInPieces(message, std::vector<uint32_t>(999, 1000)),
              "7707d6ae4e027c70eea2a935c2296f21");
}

// The context's fields are its documented state: count, and the pending bytes at the block's start.
TEST(MD5Test, UpdateKeepsTheCountAndThePendingBytes) {
    struct Row {
        const char* name;
        size_t length;
    };
    const Row rows[] = {
        {"nothing", 0},    {"one byte", 1},  {"55 bytes", 55},    {"63 bytes", 63},
        {"one block", 64}, {"65 bytes", 65}, {"two blocks", 128}, {"200 bytes", 200},
    };
    const Bytes message = Sequence200();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, message.data(), static_cast<uint32_t>(row.length));

        EXPECT_EQ(context.bitCount[0], row.length * 8);
        EXPECT_EQ(context.bitCount[1], 0u);
        // For 200 bytes this is 8: three blocks are compressed, and message bytes 192 to 199 must
        // be at the start of the block.
        const size_t pending = row.length % 64;
        EXPECT_EQ(Bytes(context.block, context.block + pending),
                  Bytes(message.begin() + (row.length - pending), message.begin() + row.length));
        // Below 64 bytes no block is complete, so nothing may have been compressed yet and the
        // state is still what MD5Init loaded.
        if (row.length < 64) {
            EXPECT_EQ(StateOf(context), InitialState());
        } else {
            EXPECT_NE(StateOf(context), InitialState());
        }
    }
}

TEST(MD5Test, UpdateCarriesTheBitCountIntoTheHighWord) {
    MD5Context context;
    MD5Init(&context);
    context.bitCount[0] = 0xfffffe00;  // a whole number of blocks, 512 bits short of the carry
    context.bitCount[1] = 7;
    const Bytes message = Sequence200();
    // 65 bytes are 520 bits, and 0xfffffe00 + 520 is 0x100000008. The low word keeps 8 and the
    // carry raises the high word from 7 to 8.
    MD5Update(&context, message.data(), 65);
    EXPECT_EQ(context.bitCount[0], 8u);
    EXPECT_EQ(context.bitCount[1], 8u);
}

TEST(MD5Test, TransformCompressesOneBlockOfHostWords) {
    // The padded empty message: the marker byte 0x80 is word 0's least significant byte.
    uint32_t block[16] = {0x00000080};
    // The fifteen words not named in the block are zero, which is right for padding and for a
    // message length of 0. MD5Transform updates this state in place.
    std::array<uint32_t, 4> state = InitialState();
    MD5Transform(state.data(), block);
    // The words of d41d8cd98f00b204e9800998ecf8427e, the digest of the empty message.
    EXPECT_EQ(state, (std::array<uint32_t, 4>{0xd98c1dd4, 0x04b2008f, 0x980980e9, 0x7e42f8ec}));
}

class MD5FinalTest : public ::testing::Test {
  protected:
    // Starts from a context whose block is full of stale bytes, then takes `length` message bytes.
    MD5Context ContextAfter(size_t length) {
        MD5Context context;
        // The fill comes before MD5Init, so zeros found after MD5Final were written by the code
        // under test and were not there by chance.
        std::memset(&context, 0xee, sizeof context);
        MD5Init(&context);
        MD5Update(&context, message_.data(), static_cast<uint32_t>(length));
        return context;
    }

    // Checks all 64 bytes of the block, not just the pending ones, so message or padding bytes
    // left anywhere in it are found.
    static void ExpectAllZero(const MD5Context& context) {
        EXPECT_EQ(StateOf(context), (std::array<uint32_t, 4>{}));
        EXPECT_EQ(context.bitCount[0], 0u);
        EXPECT_EQ(context.bitCount[1], 0u);
        EXPECT_EQ(Bytes(context.block, context.block + 64), Bytes(64, 0));
    }

    // ContextAfter reads from the start of these 200 bytes, so its length must not exceed 200.
    const Bytes message_ = Sequence200();
};

TEST_F(MD5FinalTest, ClearsTheWholeContextAndWritesExactlySixteenBytes) {
    struct Row {
        const char* name;
        size_t length;
    };
    const Row rows[] = {{"nothing taken", 0},
                        {"one final block", 55},
                        {"two final blocks", 56},
                        {"marker ends the block", 63},
                        {"after several blocks", 200}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MD5Context context = ContextAfter(row.length);
        // Four bytes longer than a digest: the 0x5a bytes after the sixteenth show whether
        // MD5Final wrote past its end.
        unsigned char out[20];
        std::memset(out, 0x5a, sizeof out);
        MD5Final(out, &context);
        ExpectAllZero(context);
        EXPECT_EQ(Bytes(out + 16, out + 20), Bytes(4, 0x5a));
    }
}

TEST_F(MD5FinalTest, NullDigestWritesNothingAndStillClears) {
    struct Row {
        const char* name;
        size_t length;
    };
    // 55 bytes are padded within one block, while 60 + 9 exceeds 64 and takes two, so clearing is
    // checked on both ways through the padding.
    const Row rows[] = {{"one final block", 55}, {"two final blocks", 60}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MD5Context context = ContextAfter(row.length);
        MD5Final(nullptr, &context);
        ExpectAllZero(context);
    }
}

TEST_F(MD5FinalTest, ContextCanBeReusedAfterInit) {
    // 150 bytes are two blocks and 22 pending bytes, so a count or block carried over into the
    // next message would change its digest.
    MD5Context context = ContextAfter(150);
    MD5Final(nullptr, &context);
    // Needed before reuse: MD5Final leaves the state all zero, which is not the state MD5 starts
    // from.
    MD5Init(&context);
    MD5Update(&context, message_.data(), static_cast<uint32_t>(message_.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(DigestHex(digest), kSequence200Digest);
}

}  // namespace
