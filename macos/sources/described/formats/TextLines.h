// The small readers the text a Mac prints shares: numbered lines (LF, CRLF or CR ends) and blanks
// around a field; whole numbers are macos/sources/TextFields.h's.
#pragma once
#include <string_view>

#include "macos/sources/TextFields.h"

namespace macos::described {

inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether a character ends a line, given the one before it: CR does, LF does unless it is the
// end of a CRLF.
inline bool EndsLine(char c, char previous) { return c == '\r' || (c == '\n' && previous != '\r'); }

// The number (from 1) of the line of the text that holds the byte at the offset.
inline size_t LineAt(std::string_view text, size_t offset) {
    size_t line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        line += EndsLine(text[i], i ? text[i - 1] : '\0');
    return line;
}

// Hands out the lines of a text one by one, without their line ends, each with its number. A
// line ends at LF, CRLF or CR alone (old Mac text files), mixed as they come: text that passed
// through several editors and mailers reads as it was printed.
class NumberedLines {
  public:
    explicit NumberedLines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find_first_of("\r\n", pos_);
        unterminated_ = end == std::string_view::npos;
        if (unterminated_) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (!unterminated_ && text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
        ++number_;
        return true;
    }
    size_t number() const { return number_; }
    // The last line read has no line end: the text may have been cut inside it.
    bool Unterminated() const { return unterminated_; }
    // Where the next line starts, to read a line again.
    struct Mark {
        size_t pos, number;
    };
    Mark Here() const { return {pos_, number_}; }
    void Back(Mark mark) { pos_ = mark.pos, number_ = mark.number; }

  private:
    std::string_view text_;
    size_t pos_ = 0, number_ = 0;
    bool unterminated_ = false;
};

}  // namespace macos::described
