/*
 * Groups a file's warnings in one pass, counting repeats, then writes one line per group in a
 * second. The vector keeps the order of first meeting, which the map, sorted by key, would lose.
 */
#include "macos/sources/described/assembly/FoldedWarnings.h"

#include <map>

namespace macos::described {

std::vector<std::string> FoldWarnings(const std::string& name,
                                      const std::vector<SourceWarning>& warnings) {
    struct Kind {
        // Points into the caller's vector, which outlives the call.
        const SourceWarning* first;
        size_t count;
    };
    std::vector<Kind> kinds;
    std::map<std::string, size_t> byKey;
    for (const auto& warning : warnings) {
        // The leading word keeps a message from matching a kind of the same text. Advice is part
        // of the key, so one kind with two advices gives two lines.
        std::string key = warning.kind.empty() ? "message " + warning.message
                                               : "kind " + warning.kind + "\n" + warning.advice;
        // The index is the place a new group is about to take; for a known key, emplace leaves the
        // old index.
        auto [at, added] = byKey.emplace(key, kinds.size());
        if (added)
            kinds.push_back({&warning, 1});
        else
            ++kinds[at->second].count;
    }
    std::vector<std::string> lines;
    for (const auto& kind : kinds) {
        const SourceWarning& first = *kind.first;
        if (kind.count == 1) {
            lines.push_back((first.line ? name + ":" + std::to_string(first.line) : name) + ": " +
                            first.message);
            continue;
        }
        std::string what = first.kind.empty() ? "lines" : first.kind;
        std::string line = name + ": " + std::to_string(kind.count) + " " + what;
        if (first.line) line += ", from line " + std::to_string(first.line);
        std::string after = first.kind.empty() ? first.message : first.advice;
        if (!after.empty()) line += ": " + after;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace macos::described
