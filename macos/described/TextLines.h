// The small readers the text a Mac prints shares: numbered lines (LF or CRLF ends) and blanks
// around a field; whole numbers are macos/TextFields.h's.
#pragma once
#include <string_view>

#include "macos/TextFields.h"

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

}  // namespace macos::described
