// A file's warnings as a person reads them: alone, or folded by kind into one line with a count
// and the first line.
#include "macos/sources/described/assembly/FoldedWarnings.h"

#include <gtest/gtest.h>

namespace {
using macos::described::FoldWarnings;
using macos::described::SourceWarning;

TEST(FoldedWarningsTest, OneLineForEachKind) {
    const std::string cut = "lines cut at 400 columns", advice = "capture with `ioreg -lw0` to keep them whole";
    struct Case {
        const char* name;
        std::vector<SourceWarning> warnings;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"alone", {{3, "not a sysctl line, skipped"}}, {"f.txt:3: not a sysctl line, skipped"}},
        {"of the whole file", {{0, "larger than 64 MiB; not read"}}, {"f.txt: larger than 64 MiB; not read"}},
        {"a kind met once stays as it is", {{11, "\"A\" is cut short; left out", cut, advice}},
         {"f.txt:11: \"A\" is cut short; left out"}},
        {"a kind met three times",
         {{11, "\"A\" is cut short; left out", cut, advice},
          {12, "\"B\" is cut short; kept what it holds", cut, advice},
          {40, "\"C\" is a string cut short; left out", cut, advice}},
         {"f.txt: 3 lines cut at 400 columns, from line 11: " + advice}},
        {"the same message twice", {{2, "not a sysctl line, skipped"}, {5, "not a sysctl line, skipped"}},
         {"f.txt: 2 lines, from line 2: not a sysctl line, skipped"}},
        {"kinds in the order first met",
         {{2, "x", cut, advice}, {3, "not a sysctl line, skipped"}, {4, "y", cut, advice}, {9, "other"}},
         {"f.txt: 2 lines cut at 400 columns, from line 2: " + advice, "f.txt:3: not a sysctl line, skipped",
          "f.txt:9: other"}},
        {"the same kind with other advice is another kind",
         {{2, "x", cut, advice}, {3, "y", cut, "another"}},
         {"f.txt:2: x", "f.txt:3: y"}},
    };
    // The vectors are compared whole, so the order of the folded lines counts too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FoldWarnings("f.txt", c.warnings), c.expected);
    }
}

}  // namespace
