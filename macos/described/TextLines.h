// The small readers the text a Mac prints shares: numbered lines (LF or CRLF ends), blanks
// around a field, whole numbers.
#pragma once
#include <charconv>
#include <optional>
#include <string_view>

namespace macos::described {

inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Hands out the lines of a text one by one, without their line ends, each with its number.
class NumberedLines {
  public:
    explicit NumberedLines(std::string_view text) : rest_(text) {}
    bool Next(std::string_view& line) {
        if (rest_.empty()) return false;
        size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number_;
        return true;
    }
    size_t number() const { return number_; }

  private:
    std::string_view rest_;
    size_t number_ = 0;
};

// The whole text as a number in the base, nothing around it; absent when it is not one or does
// not fit.
template <typename T>
std::optional<T> WholeNumberOf(std::string_view text, int base = 10) {
    T value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace macos::described
