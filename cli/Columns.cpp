/*
 * Lays out rows in two passes, since no cell can be padded until every row has been measured.
 */
#include "cli/Columns.h"

#include <algorithm>

namespace cli {
namespace {

size_t Characters(const std::string& text) {
    // UTF-8 continuation bytes look like 10xxxxxx, so counting the others counts characters: "µs"
    // is three bytes but counts 2.
    return size_t(std::count_if(text.begin(), text.end(),
                                [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Characters(row[i]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The width is at least this cell's count, so the subtraction cannot wrap.
            if (i + 1 < row.size()) line += std::string(widths[i] - Characters(row[i]) + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace cli
