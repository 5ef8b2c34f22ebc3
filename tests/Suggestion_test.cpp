// "Did you mean": edit distances, and the nearest name only when it is close.
#include "cli/Suggestion.h"

#include <gtest/gtest.h>

namespace {

// Pins how far apart two names count as being and when a name is near enough to suggest.
// EditDistance is tried in both directions, as the distance must not depend on the order. Nearest
// is tried against a short list of method names and answers with one of them or with nothing.
TEST(SuggestionTest, EditDistance) {
    struct Case {
        const char* a;
        const char* b;
        size_t expected;
    };
    // Letter case is ignored, so JSON to json is 0. Two swapped letters cost two edits, so jsno to
    // json is 2.
    const Case cases[] = {
        {"", "", 0},           {"abc", "", 3},           {"", "abc", 3},
        {"json", "json", 0},   {"JSON", "json", 0},      {"jsno", "json", 2},
        {"jsn", "json", 1},    {"jsonn", "json", 1},     {"kitten", "sitting", 3},
        {"PhysicalRAMM", "PhysicalRAM", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(cli::EditDistance(c.a, c.b), c.expected);
        EXPECT_EQ(cli::EditDistance(c.b, c.a), c.expected) << "either way round";
    }
}

TEST(SuggestionTest, NearestOnlyWhenClose) {
    const std::vector<std::string> methods = {"PhysicalRAM", "LogicalRAM", "AvailableRAM", "OSName",
                                              "HostName", "MacModel"};
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    // Two edits are still close: HstNme lacks the o and the a of HostName.
    const Case cases[] = {
        {"PhysicalRAMM", "PhysicalRAM"},
        {"physicalram", std::nullopt},  // the name itself, in other letters: no suggestion
        {"PhysicalRM", "PhysicalRAM"},
        {"LogicRAM", "LogicalRAM"},
        {"OSNme", "OSName"},
        {"HstNme", "HostName"},
        {"OS", std::nullopt},  // too short to guess at
        {"Frobnicate", std::nullopt},
        {"MacModelX", "MacModel"},
        {"MacModelXYZ", std::nullopt},  // three edits
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::Nearest(c.name, methods), c.expected);
    }
    // One replaced letter leads to either name, so list order decides.
    EXPECT_EQ(cli::Nearest("HostNamx", {"HostNamy", "HostName"}), "HostNamy") << "the first of the nearest";
    EXPECT_EQ(cli::Nearest("anything", {}), std::nullopt);
}

}  // namespace
