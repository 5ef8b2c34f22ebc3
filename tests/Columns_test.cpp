// Columns as lscpu -e aligns them: each as wide as its widest cell, counted in characters.
#include "cli/Columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ColumnsTest, EachColumnAsWideAsItsWidestCell) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        std::string expected;
    };
    const Case cases[] = {
        {"no rows", {}, ""},
        {"one cell", {{"MACHINE"}}, "MACHINE\n"},
        {"a header and rows",
         {{"MACHINE", "MacModel", "PhysicalRAM"}, {"a", "Macmini3,1", "2147483648"}, {"book#C02", "-", "1"}},
         "MACHINE   MacModel    PhysicalRAM\n"
         "a         Macmini3,1  2147483648\n"
         "book#C02  -           1\n"},
        {"characters, not bytes",
         {{"\xc3\xa9t\xc3\xa9", "x"}, {"abcd", "y"}},
         "\xc3\xa9t\xc3\xa9   x\n"
         "abcd  y\n"},
        {"an empty cell keeps its column", {{"a", "", "c"}, {"bb", "dd", "e"}}, "a       c\nbb  dd  e\n"},
        {"a short row ends early", {{"a", "b"}, {"ccc"}}, "a    b\nccc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::AlignedColumns(c.rows), c.expected);
    }
}

}  // namespace
