// Side-by-side speed comparisons. Within every repetition ours and each peer run one sample in
// turn (the side that goes first rotates), so a change of clock, load or cache that lasts longer
// than a repetition touches every side alike. The figure is the median, over repetitions, of the
// ratio within each repetition.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Runs the side's work `iterations` times and answers the seconds that took, as the side itself
// measures them (a peer in another process times its own calls); absent when the work failed.
using Side = std::function<std::optional<double>(uint64_t iterations)>;

struct Plan {
    int repetitions = 31;
    // Each sample runs about this long, and at least one iteration.
    double sampleSeconds = 0.01;
};

struct Outcome {
    // Per peer, in the order given: the median over repetitions of the peer's time per iteration
    // over ours, which is our speed over theirs. Empty when something failed.
    std::vector<double> medians;
    // Iterations per sample of each side, ours first.
    std::vector<uint64_t> iterations;
    // Median seconds per iteration of each side, ours first.
    std::vector<double> secondsPerIteration;
    std::string error;  // why nothing was measured
};

// Calibrates each side's iterations to the sample length (the calibration runs are the warm-up,
// with one more sample of each side at its count), then runs the repetitions.
Outcome CompareInterleaved(const Side& ours, const std::vector<Side>& peers, const Plan& plan);

// Seconds that `iterations` runs of `work` take on the steady clock.
template <typename Work>
double TimeRuns(uint64_t iterations, Work&& work) {
    auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < iterations; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value, or the mean of the two middle values of an even count; NaN for none.
double Median(std::vector<double> values);

}  // namespace bench
