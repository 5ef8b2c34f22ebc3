// The small readers the text of the machines' sources shares (the kernel's files, what a Mac
// prints): lines, blanks around a field, whole numbers.
#pragma once
#include <charconv>
#include <optional>
#include <string_view>

namespace macos {

inline bool IsSpaceOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text without spaces, tabs and line ends around it.
inline std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && IsSpaceOrLineEnd(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpaceOrLineEnd(text.back())) text.remove_suffix(1);
    return text;
}

// Takes the next line (without its line end) off the front of the text; false when none is left.
inline bool NextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    size_t newline = text.find('\n');
    line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    return true;
}

// The whole text as a number in the base, no sign for an unsigned type, nothing around it;
// absent when it is not one or does not fit.
template <typename T>
std::optional<T> WholeNumber(std::string_view text, int base = 10) {
    T value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace macos
