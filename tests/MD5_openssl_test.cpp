// Compares the MD5 digest with OpenSSL's on random messages fed in random divisions; needs
// libcrypto, so it runs on the native build only.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "digest/MD5.h"
#include "tests/support/DigestHex.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The reference value. The buffer has room for the largest digest EVP can produce, and the size is
// then checked to be MD5's 16 bytes. On failure the test is marked failed and the empty string
// returned cannot equal a digest in hex.
std::string OpenSslDigest(const Bytes& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(message.data(), message.size(), digest, &size, EVP_md5(), nullptr) != 1 ||
        size != 16) {
        ADD_FAILURE() << "EVP_Digest with EVP_md5 failed";
        return std::string();
    }
    return DigestHex(digest);
}

class MD5OpenSslTest : public ::testing::Test {
  protected:
    Bytes RandomMessage(size_t length) {
        // The distribution is over int because the standard does not allow character types there;
        // the values 0 to 255 are then narrowed to a byte.
        std::uniform_int_distribution<int> byte(0, 255);
        Bytes message(length);
        for (unsigned char& b : message) b = static_cast<unsigned char>(byte(random_));
        return message;
    }

    // Feeds the message in pieces of random sizes from `smallest` to `largest` (the last one may be
    // shorter), with at least one call even for the empty message.
    std::string DigestInRandomPieces(const Bytes& message, uint32_t smallest, uint32_t largest) {
        std::uniform_int_distribution<uint32_t> pieceSize(smallest, largest);
        MD5Context context;
        MD5Init(&context);
        size_t offset = 0;
        // The body runs before the test, so an empty message still gets one update of zero bytes.
        // A piece of size 0 leaves the offset alone and another is drawn, so for a message that is
        // not empty `largest` must be above 0.
        do {
            const uint32_t piece = static_cast<uint32_t>(
                std::min<size_t>(pieceSize(random_), message.size() - offset));
            MD5Update(&context, message.data() + offset, piece);
            offset += piece;
        } while (offset < message.size());
        unsigned char digest[16];
        MD5Final(digest, &context);
        return DigestHex(digest);
    }

    // The fixed seed gives the same generator output in every run, so a failure can be repeated.
    // Messages and piece sizes draw from it in turn, so adding or reordering draws changes all
    // later ones.
    std::mt19937 random_{20240521};
};

TEST_F(MD5OpenSslTest, AgreesOnEveryLengthUpToSeveralBlocks) {
    std::vector<size_t> lengths;
    // Up to 300 bytes covers every remainder modulo the 64-byte block several times over. The
    // lengths added below sit on and beside larger block multiples, or are long and uneven.
    for (size_t length = 0; length <= 300; ++length) lengths.push_back(length);
    for (size_t length : {511, 512, 513, 1000, 4095, 4096, 4097, 10007, 65536, 100003})
        lengths.push_back(length);

    for (size_t length : lengths) {
        const Bytes message = RandomMessage(length);
        const std::string expected = OpenSslDigest(message);
        struct Division {
            const char* name;
            uint32_t smallest;
            uint32_t largest;
        };
        // "whole" has equal limits, so the draw is the full length and there is one update. Sizes
        // 0 to 9 fill a block over many calls, and 50 to 130 fall short of a block, complete one,
        // or span more than one.
        const Division divisions[] = {
            {"whole", static_cast<uint32_t>(length), static_cast<uint32_t>(length)},
            {"small pieces, empty ones included", 0, 9},
            {"pieces around a block", 50, 130},
        };
        for (const Division& division : divisions) {
            SCOPED_TRACE("length " + std::to_string(length) + ", " + division.name);
            EXPECT_EQ(DigestInRandomPieces(message, division.smallest, division.largest), expected);
        }
    }
}

}  // namespace
