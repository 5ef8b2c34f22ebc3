// Rows of cells printed as columns, as `lscpu -e` prints them: each column as wide as its widest
// cell, cells left-aligned, two blanks between columns and nothing after the last. Pure function.
#pragma once
#include <string>
#include <vector>

namespace cli {

// The rows, one line each. A cell's width is its count of characters (UTF-8 sequences), so the
// cells are to be text already escaped for the terminal (host::Printable); a row with fewer cells
// than others ends early.
std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows);

}  // namespace cli
