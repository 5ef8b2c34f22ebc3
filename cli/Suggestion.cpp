/*
 * Finds the candidate nearest to a name by a case-blind edit distance kept in one table row,
 * accepting it only under a cutoff set by the name's length.
 */
#include "cli/Suggestion.h"

#include <algorithm>

namespace cli {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

size_t EditDistance(std::string_view a, std::string_view b) {
    // One row of the table at a time: row[j] is the distance of a[0..i) and b[0..j).
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value at j - 1, which row[j - 1] no longer has once it is
        // overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t substitution = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::optional<std::string> Nearest(std::string_view name, const std::vector<std::string>& candidates) {
    // Names under 3 characters allow 0 edits, so bestDistance starts at 1 and nothing is ever
    // suggested for them.
    const size_t allowed = std::min<size_t>(2, name.size() / 3);
    std::optional<std::string> best;
    size_t bestDistance = allowed + 1;
    for (const auto& candidate : candidates) {
        size_t distance = EditDistance(name, candidate);
        if (distance == 0) return std::nullopt;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

}  // namespace cli
