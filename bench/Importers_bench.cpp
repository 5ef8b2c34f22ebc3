// Speed of the importers of captured output, on the largest capture of tests/captures/: the Mac
// mini's `ioreg -lw0` (0.7 MB), which must read in well under a tenth of a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "macos/described/IoregText.h"

namespace {

std::string Capture(const char* name) {
    std::ifstream file(std::string(SITQX_BENCH_CAPTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    if (bytes.str().empty()) {
        std::fprintf(stderr, "importer_bench: cannot read %s\n", name);
        std::exit(1);
    }
    return bytes.str();
}

void BM_ReadIoreg(benchmark::State& state) {
    const std::string text = Capture("macmini3-1_10.7_ioreg-lw0.txt");
    size_t entries = 0;
    for (auto _ : state) {
        auto dump = macos::described::ReadIoreg(text);
        entries = dump.entries.size();
        benchmark::DoNotOptimize(dump);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_ReadIoreg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
