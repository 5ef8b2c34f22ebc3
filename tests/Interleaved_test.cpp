// The comparison harness over fake sides whose times are exact: each fake reports its time per
// iteration times the iterations, scaled by how slow the shared fake machine is at that moment.
#include "bench/Interleaved.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// A machine shared by the sides of one comparison: counts the samples taken, and from sample
// `slowFrom` on every side runs `slowdown` times slower. Records which side ran each sample.
struct FakeMachine {
    int samples = 0;
    int slowFrom = -1;
    double slowdown = 1;
    std::vector<int> order;

    bench::Side Side(int id, double secondsPerIteration) {
        return [this, id, secondsPerIteration](uint64_t iterations) -> std::optional<double> {
            double factor = slowFrom >= 0 && samples >= slowFrom ? slowdown : 1;
            ++samples;
            order.push_back(id);
            return secondsPerIteration * double(iterations) * factor;
        };
    }
};

std::optional<double> Fails(uint64_t) { return std::nullopt; }
std::optional<double> TakesNoTime(uint64_t) { return 0.0; }

TEST(InterleavedTest, GivesEachPeerTimeOverOursAsOurSpeedAndEachSideTime) {
    struct Row {
        const char* name;
        double ours;
        std::vector<double> peers;
        std::vector<double> expected;
    };
    const Row rows[] = {
        {"peer twice as slow", 1e-6, {2e-6}, {2.0}},
        {"peer faster: below one", 3e-6, {1e-6}, {1.0 / 3}},
        {"equal", 5e-7, {5e-7}, {1.0}},
        {"two peers keep their order", 1e-6, {4e-6, 1.5e-6}, {4.0, 1.5}},
        {"a slow whole process beside a fast call", 2e-2, {1e-1}, {5.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeMachine machine;
        std::vector<bench::Side> peers;
        for (size_t i = 0; i < row.peers.size(); ++i)
            peers.push_back(machine.Side(int(i) + 1, row.peers[i]));
        auto outcome = bench::CompareInterleaved(machine.Side(0, row.ours), peers, {11, 0.01});
        ASSERT_EQ(outcome.medians.size(), row.expected.size()) << outcome.error;
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_NEAR(outcome.medians[i], row.expected[i], 1e-9 * row.expected[i]);
        ASSERT_EQ(outcome.secondsPerIteration.size(), 1 + row.peers.size());
        EXPECT_NEAR(outcome.secondsPerIteration[0], row.ours, 1e-9 * row.ours);
        for (size_t i = 0; i < row.peers.size(); ++i)
            EXPECT_NEAR(outcome.secondsPerIteration[i + 1], row.peers[i], 1e-9 * row.peers[i]);
    }
}

TEST(InterleavedTest, RunsEverySideOncePerRepetitionAndRotatesTheFirst) {
    FakeMachine machine;
    const int repetitions = 5;
    auto outcome = bench::CompareInterleaved(
        machine.Side(0, 1e-6), {machine.Side(1, 2e-6), machine.Side(2, 3e-6)}, {repetitions, 0.01});
    ASSERT_EQ(outcome.medians.size(), 2u) << outcome.error;
    ASSERT_GE(machine.order.size(), size_t(3 * repetitions));
    std::vector<int> measured(machine.order.end() - 3 * repetitions, machine.order.end());
    EXPECT_EQ(measured, (std::vector<int>{0, 1, 2, 1, 2, 0, 2, 0, 1, 0, 1, 2, 1, 2, 0}));
}

TEST(InterleavedTest, SizesEachSampleToThePlannedLength) {
    FakeMachine machine;
    auto outcome =
        bench::CompareInterleaved(machine.Side(0, 1e-6), {machine.Side(1, 1e-3)}, {3, 0.01});
    ASSERT_TRUE(outcome.error.empty()) << outcome.error;
    // 10 ms of 1 µs calls, and of 1 ms calls.
    EXPECT_EQ(outcome.iterations, (std::vector<uint64_t>{10000, 10}));
}

// The machine turns three times slower part way through the repetitions (which start after the
// twelve samples of calibration and warm-up): every repetition after that sees it on both sides,
// so only the repetition it falls in is off, and the median is not moved. Measuring all of our
// samples first and then all of the peer's would give 6 here.
TEST(InterleavedTest, KeepsTheRatioWhenTheMachineChangesSpeedPartWay) {
    for (int slowFrom : {30, 42, 52}) {
        SCOPED_TRACE("slow from sample " + std::to_string(slowFrom));
        FakeMachine machine;
        machine.slowFrom = slowFrom;
        machine.slowdown = 3;
        auto outcome =
            bench::CompareInterleaved(machine.Side(0, 1e-6), {machine.Side(1, 2e-6)}, {31, 0.01});
        ASSERT_EQ(outcome.medians.size(), 1u) << outcome.error;
        EXPECT_NEAR(outcome.medians[0], 2.0, 1e-9);
    }
}

TEST(InterleavedTest, SaysWhichSideFailed) {
    struct Row {
        const char* name;
        bench::Side ours;
        std::vector<bench::Side> peers;
        const char* expected;
    };
    FakeMachine machine;
    const Row rows[] = {
        {"ours fails", Fails, {machine.Side(1, 1e-6)}, "our side failed"},
        {"second peer fails",
         machine.Side(0, 1e-6),
         {machine.Side(1, 1e-6), Fails},
         "peer 2 failed"},
        {"a clock that never moves",
         machine.Side(0, 1e-6),
         {TakesNoTime},
         "peer 1 took no measurable time"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto outcome = bench::CompareInterleaved(row.ours, row.peers, {5, 0.01});
        EXPECT_TRUE(outcome.medians.empty());
        EXPECT_EQ(outcome.error, row.expected);
    }
}

TEST(InterleavedTest, MedianOfOddAndEvenCounts) {
    struct Row {
        const char* name;
        std::vector<double> values;
        double expected;
    };
    const Row rows[] = {
        {"one", {3}, 3},
        {"odd, unsorted", {5, 1, 3}, 3},
        {"even: mean of the middle two", {4, 1, 3, 2}, 2.5},
        {"outliers do not move it", {1e9, 2, 2, 2, -1e9}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bench::Median(row.values), row.expected);
    }
    EXPECT_TRUE(std::isnan(bench::Median({})));
}

}  // namespace
