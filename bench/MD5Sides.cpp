// Every side keeps its result alive through a sink the compiler must write, and calls the digest
// through functions it cannot see into (our digest is in another object, OpenSSL's in its library),
// so no work is optimised away. OpenSSL's EVP method is fetched once, outside the samples, which is
// its fastest use.
#include "bench/MD5Sides.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <memory>
#include <random>
#include <vector>

#include "digest/MD5.h"

namespace bench {
namespace {

volatile unsigned char gSink;

// The bytes every side digests, the same for all: a fixed pseudo-random megabyte.
constexpr uint32_t kMostBytes = 1 << 20;
// The vector is built on the first call, which happens while a side is being made, so filling it
// never falls inside a sample. Being static and const, it keeps its address until exit, which lets
// the returned sides hold the raw pointer.
const unsigned char* Bytes() {
    static const std::vector<unsigned char> bytes = [] {
        std::mt19937 random(12345);
        std::vector<unsigned char> made(kMostBytes);
        for (unsigned char& b : made) b = static_cast<unsigned char>(random());
        return made;
    }();
    return bytes.data();
}

// A side that fails at once. CompareInterleaved meets it in calibration and reports that side as
// failed, so a size beyond the buffer is refused instead of read past its end.
std::optional<double> Fails(uint64_t) { return std::nullopt; }

// OpenSSL's low-level calls are deprecated in OpenSSL 3 but are still its fastest path (no method
// dispatch); the warning is silenced for these wrappers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void LowInit(MD5_CTX* context) { MD5_Init(context); }
void LowUpdate(MD5_CTX* context, const unsigned char* data, size_t size) {
    MD5_Update(context, data, size);
}
void LowFinal(unsigned char digest[16], MD5_CTX* context) { MD5_Final(digest, context); }
#pragma GCC diagnostic pop

// Owns the fetched method and the digest context for one sample. Either may be null after
// construction, so both must be checked before use: Start does that and begins a digest, while
// MD5Messages checks the members itself because it begins one per iteration.
struct EvpContext {
    std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md{EVP_MD_fetch(nullptr, "MD5", nullptr),
                                                       &EVP_MD_free};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free};
    bool Start() {
        return md && context && EVP_DigestInit_ex(context.get(), md.get(), nullptr) == 1;
    }
};

}  // namespace

// Starts the digest before the clock and times the updates alone. The lambdas copy the pointer and
// size, so they can outlive this call, and a new context per sample keeps samples independent. For
// example, 3 iterations at 16384 bytes run one digest over 49152 bytes, the same buffer three
// times.
Side MD5Stream(MD5Path path, uint32_t size) {
    if (size > kMostBytes) return Fails;
    const unsigned char* data = Bytes();
    switch (path) {
        case MD5Path::Ours:
            return [=](uint64_t iterations) -> std::optional<double> {
                MD5Context context;
                MD5Init(&context);
                double took = TimeRuns(iterations, [&] { MD5Update(&context, data, size); });
                // A byte of the running state is enough to make the updates count as used, so no
                // finishing step is needed.
                gSink = static_cast<unsigned char>(context.state[0]);
                return took;
            };
        case MD5Path::OpenSslLowLevel:
            return [=](uint64_t iterations) -> std::optional<double> {
                MD5_CTX context;
                LowInit(&context);
                double took = TimeRuns(iterations, [&] { LowUpdate(&context, data, size); });
                gSink = static_cast<unsigned char>(context.A);
                return took;
            };
        case MD5Path::OpenSslEvp:
            return [=](uint64_t iterations) -> std::optional<double> {
                EvpContext evp;
                if (!evp.Start()) return std::nullopt;
                bool ok = true;
                double took = TimeRuns(iterations, [&] {
                    ok &= EVP_DigestUpdate(evp.context.get(), data, size) == 1;
                });
                unsigned char digest[EVP_MAX_MD_SIZE];
                // EVP keeps its state opaque, so a byte for the sink has to come from finishing
                // the digest. That happens after the clock has stopped.
                ok &= EVP_DigestFinal_ex(evp.context.get(), digest, nullptr) == 1;
                gSink = digest[0];
                return ok ? std::optional<double>(took) : std::nullopt;
            };
    }
    return {};
}

// Here starting and finishing are part of the timed work, unlike in MD5Stream. That weighs most on
// short messages: 64 bytes fill one MD5 block, and the padding with the length needs a second, so
// a digest compresses two blocks.
Side MD5Messages(MD5Path path, uint32_t size) {
    if (size > kMostBytes) return Fails;
    const unsigned char* data = Bytes();
    switch (path) {
        case MD5Path::Ours:
            return [=](uint64_t iterations) -> std::optional<double> {
                unsigned char digest[16];
                double took = TimeRuns(iterations, [&] {
                    MD5Context context;
                    MD5Init(&context);
                    MD5Update(&context, data, size);
                    MD5Final(digest, &context);
                    gSink = digest[0];
                });
                return took;
            };
        case MD5Path::OpenSslLowLevel:
            return [=](uint64_t iterations) -> std::optional<double> {
                unsigned char digest[16];
                double took = TimeRuns(iterations, [&] {
                    MD5_CTX context;
                    LowInit(&context);
                    LowUpdate(&context, data, size);
                    LowFinal(digest, &context);
                    gSink = digest[0];
                });
                return took;
            };
        case MD5Path::OpenSslEvp:
            return [=](uint64_t iterations) -> std::optional<double> {
                EvpContext evp;
                if (!evp.context || !evp.md) return std::nullopt;
                unsigned char digest[EVP_MAX_MD_SIZE];
                bool ok = true;
                double took = TimeRuns(iterations, [&] {
                    // Restarting the same context after a finish spares an allocation per message.
                    // The &= keeps a failure from any iteration, so one bad call makes the whole
                    // sample absent.
                    ok &= EVP_DigestInit_ex(evp.context.get(), evp.md.get(), nullptr) == 1;
                    ok &= EVP_DigestUpdate(evp.context.get(), data, size) == 1;
                    ok &= EVP_DigestFinal_ex(evp.context.get(), digest, nullptr) == 1;
                    gSink = digest[0];
                });
                return ok ? std::optional<double>(took) : std::nullopt;
            };
    }
    return {};
}

}  // namespace bench
