// Speed of the MD5 digest beside OpenSSL's, on 16 KiB buffers and on whole 64-byte messages; prints
// the throughput ratio ours/OpenSSL for each size after the runs. Needs Google Benchmark and
// libcrypto.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "digest/MD5.h"

namespace {

// 16384 bytes are 256 whole MD5 blocks of 64, so an update leaves no partial block waiting for the
// next one.
constexpr uint32_t kLargeSize = 16 * 1024;
constexpr uint32_t kSmallSize = 64;

// Filled on the first call and shared by all the benchmarks; they fetch the pointer before their
// loops, so the filling is not timed. The 64-byte benchmarks read the first bytes of the same
// buffer.
const std::vector<unsigned char>& Buffer() {
    static const std::vector<unsigned char> buffer = [] {
        std::mt19937 random(12345);
        std::vector<unsigned char> bytes(kLargeSize);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
        return bytes;
    }();
    return buffer;
}

// OpenSSL's low-level MD5 calls are its fastest path (no method dispatch, no context allocation)
// but are deprecated in OpenSSL 3; the warning is silenced for these three wrappers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void OpenSslInit(MD5_CTX* context) { MD5_Init(context); }
void OpenSslUpdate(MD5_CTX* context, const unsigned char* data, size_t length) {
    MD5_Update(context, data, length);
}
void OpenSslFinal(unsigned char digest[16], MD5_CTX* context) { MD5_Final(digest, context); }
#pragma GCC diagnostic pop

// One digest runs through all iterations and is never finished, so the loop times MD5Update alone.
// Handing the context to DoNotOptimize makes its state count as used, which keeps the updates from
// being dropped.
void BM_Ours_16KiB(benchmark::State& state) {
    const unsigned char* data = Buffer().data();
    MD5Context context;
    MD5Init(&context);
    for (auto _ : state) {
        MD5Update(&context, data, kLargeSize);
        benchmark::DoNotOptimize(context);
    }
    // The product is formed in 64 bits, since long runs pass 32: 300000 iterations of 16384 bytes
    // are 4915200000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargeSize);
}

void BM_OpenSSL_16KiB(benchmark::State& state) {
    const unsigned char* data = Buffer().data();
    MD5_CTX context;
    OpenSslInit(&context);
    for (auto _ : state) {
        OpenSslUpdate(&context, data, kLargeSize);
        benchmark::DoNotOptimize(context);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargeSize);
}

void BM_OpenSSL_EVP_16KiB(benchmark::State& state) {
    const unsigned char* data = Buffer().data();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The null test comes first, so a failed allocation never reaches EVP_DigestInit_ex. The free
    // below then serves both failures, because EVP_MD_CTX_free accepts null. A run skipped here is
    // passed over by ReportRuns and leaves no time for the ratio.
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1) {
        state.SkipWithError("EVP_DigestInit_ex with EVP_md5 failed");
        EVP_MD_CTX_free(context);
        return;
    }
    for (auto _ : state) {
        EVP_DigestUpdate(context, data, kLargeSize);
        benchmark::ClobberMemory();
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLargeSize);
}

// A whole message per iteration, with start and finish timed. The 64 bytes fill one block and the
// padding and length take another, so two blocks are compressed per digest.
void BM_Ours_64B(benchmark::State& state) {
    const unsigned char* data = Buffer().data();
    unsigned char digest[16];
    for (auto _ : state) {
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, data, kSmallSize);
        MD5Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSmallSize);
}

void BM_OpenSSL_64B(benchmark::State& state) {
    const unsigned char* data = Buffer().data();
    unsigned char digest[16];
    for (auto _ : state) {
        MD5_CTX context;
        OpenSslInit(&context);
        OpenSslUpdate(&context, data, kSmallSize);
        OpenSslFinal(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSmallSize);
}

// The method and the context are obtained once before the loop, and EVP_DigestInit_ex restarts the
// finished context each time, so allocating the context is left out of the measured time.
void BM_OpenSSL_EVP_64B(benchmark::State& state) {
    const unsigned char* data = Buffer().data();
    const EVP_MD* md5 = EVP_md5();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        state.SkipWithError("EVP_MD_CTX_new failed");
        return;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md5, nullptr);
        EVP_DigestUpdate(context, data, kSmallSize);
        EVP_DigestFinal_ex(context, digest, &size);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSmallSize);
}

// These register under the function names, and main looks times up by the same strings. If one
// OpenSSL name stops matching, the ratio rests on the other path without notice; if ours does, it
// prints as not measured.
BENCHMARK(BM_Ours_16KiB);
BENCHMARK(BM_OpenSSL_16KiB);
BENCHMARK(BM_OpenSSL_EVP_16KiB);
BENCHMARK(BM_Ours_64B);
BENCHMARK(BM_OpenSSL_64B);
BENCHMARK(BM_OpenSSL_EVP_64B);

// Keeps, per benchmark, the fastest time per iteration over all repetitions, or the median when
// only aggregates are reported.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, as the library's own console reporter does.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    // The library may call this several times, so times are gathered across calls. Passing the
    // runs on to the base class is what still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            // CPU time per iteration in the run's unit. No benchmark here sets a unit of its own,
            // so the units agree and cancel in the ratio.
            const double time = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Iteration) {
                Keep(fastest_, name, time);
            } else if (run.aggregate_name == "median") {
                Keep(median_, name, time);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Ours against the faster of OpenSSL's two paths; both sides process the same bytes per
    // iteration.
    void PrintRatio(const char* label, const std::string& ours, const std::string& lowLevel,
                    const std::string& evp) const {
        const double oursTime = Fastest(ours);
        const double theirTime = std::min(Fastest(lowLevel), Fastest(evp));
        // A missing time is infinity, so std::min passes over one absent OpenSSL path, and this
        // test holds when ours or both of theirs are absent.
        if (oursTime == kMissing || theirTime == kMissing) {
            std::printf("ratio %s: not measured\n", label);
            return;
        }
        // At equal bytes throughput is the inverse of time, hence theirs over ours: 30 ns against
        // our 20 ns prints 1.50, ours being faster.
        std::printf("ratio %s: %.2f\n", label, theirTime / oursTime);
    }

  private:
    static constexpr double kMissing = std::numeric_limits<double>::infinity();

    static void Keep(std::map<std::string, double>& times, const std::string& name, double time) {
        const auto found = times.find(name);
        if (found == times.end() || time < found->second) times[name] = time;
    }

    // A time from an actual run wins over a median whenever one was kept; a name found in neither
    // map gives kMissing.
    double Fastest(const std::string& name) const {
        auto found = fastest_.find(name);
        if (found != fastest_.end()) return found->second;
        found = median_.find(name);
        return found == median_.end() ? kMissing : found->second;
    }

    std::map<std::string, double> fastest_;
    std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it recognises from argv, so whatever is left is an error and
    // ends the program with 2.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("16KiB", "BM_Ours_16KiB", "BM_OpenSSL_16KiB", "BM_OpenSSL_EVP_16KiB");
    reporter.PrintRatio("64B", "BM_Ours_64B", "BM_OpenSSL_64B", "BM_OpenSSL_EVP_64B");
    return 0;
}
