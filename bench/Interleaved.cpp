#include "bench/Interleaved.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bench {
namespace {

// Far more than any sample needs; stops a side whose clock reads zero from growing forever.
constexpr uint64_t kMostIterations = uint64_t{1} << 40;

// The iterations that make one sample of the side last about `seconds`: grows the count until a
// run lasts at least an eighth of that, then scales it. Absent when the side fails.
std::optional<uint64_t> Calibrate(const Side& side, double seconds) {
    uint64_t iterations = 1;
    while (true) {
        auto took = side(iterations);
        if (!took) return std::nullopt;
        if (*took >= seconds / 8 && *took > 0) {
            double scaled = std::ceil(double(iterations) * seconds / *took);
            return uint64_t(std::clamp(scaled, 1.0, double(kMostIterations)));
        }
        if (iterations >= kMostIterations) return iterations;
        iterations *= 8;
    }
}

}  // namespace

double Median(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) return values[middle];
    return (values[middle - 1] + values[middle]) / 2;
}

Outcome CompareInterleaved(const Side& ours, const std::vector<Side>& peers, const Plan& plan) {
    Outcome outcome;
    std::vector<const Side*> sides = {&ours};
    for (const Side& peer : peers) sides.push_back(&peer);

    std::vector<uint64_t> iterations;
    for (size_t i = 0; i < sides.size(); ++i) {
        auto count = Calibrate(*sides[i], plan.sampleSeconds);
        if (!count || !(*sides[i])(*count)) {
            outcome.error = i == 0 ? "our side failed" : "peer " + std::to_string(i) + " failed";
            return outcome;
        }
        iterations.push_back(*count);
    }

    std::vector<std::vector<double>> ratios(peers.size());
    std::vector<std::vector<double>> times(sides.size());
    std::vector<double> perIteration(sides.size());
    for (int repetition = 0; repetition < plan.repetitions; ++repetition) {
        for (size_t step = 0; step < sides.size(); ++step) {
            size_t i = (size_t(repetition) + step) % sides.size();
            auto took = (*sides[i])(iterations[i]);
            // A time of zero says the clock could not see the work; no ratio can come from it.
            if (!took || !(*took > 0)) {
                outcome.error = (i == 0 ? std::string("our side") : "peer " + std::to_string(i)) +
                                (took ? " took no measurable time" : " failed");
                return outcome;
            }
            perIteration[i] = *took / double(iterations[i]);
            times[i].push_back(perIteration[i]);
        }
        for (size_t peer = 0; peer < peers.size(); ++peer)
            ratios[peer].push_back(perIteration[peer + 1] / perIteration[0]);
    }
    for (auto& peerRatios : ratios) outcome.medians.push_back(Median(std::move(peerRatios)));
    outcome.iterations = iterations;
    for (auto& sideTimes : times)
        outcome.secondsPerIteration.push_back(Median(std::move(sideTimes)));
    return outcome;
}

}  // namespace bench
