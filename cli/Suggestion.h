// "Did you mean": the name nearest to a misspelt one, for the command-line host's messages about
// an unknown option or method. Pure functions; only the standard library.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The edit distance (insertions, deletions, substitutions, each 1) of the two texts, letters
// compared without regard to case.
size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest to name, the first of the nearest when several are as near, and only when
// it is close: at most 2 edits, and at most a third of name's length (1 for names of 3 to 5
// characters). Nothing for a candidate that is name itself (ignoring case), or when none is close.
std::optional<std::string> Nearest(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace cli
