// Comparing a line with what a test expects of it where a library words part of it (libarchive's
// reason a damaged archive cannot be read): "…" in the pattern stands for any run of characters
// of that one line, and the rest is compared exactly.
#pragma once
#include <string>

namespace testing_support {

inline bool Like(const std::string& text, const std::string& pattern) {
    const std::string any = "…";
    size_t at = pattern.find(any);
    if (at == std::string::npos) return text == pattern;
    std::string after = pattern.substr(at + any.size());
    return text.size() >= at + after.size() && text.compare(0, at, pattern, 0, at) == 0 &&
           text.compare(text.size() - after.size(), after.size(), after) == 0 &&
           text.substr(at, text.size() - after.size() - at).find('\n') == std::string::npos;
}

}  // namespace testing_support
