#include "macos/sources/live/NameFacts.h"

#include "macos/sources/TextFields.h"

namespace macos::live {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The one shell word a line's value is; absent when a quote is left open or something other than
// blanks and a comment follows the word.
std::optional<std::string> ShellWord(std::string_view text) {
    std::string word;
    size_t i = 0;
    if (!text.empty() && text[0] == '#') return word;  // a comment where the value would be
    while (i < text.size() && !IsBlank(text[i])) {
        char c = text[i++];
        if (c == '\\') {
            if (i == text.size()) return std::nullopt;
            word += text[i++];
        } else if (c == '\'') {
            size_t close = text.find('\'', i);
            if (close == std::string_view::npos) return std::nullopt;
            word += text.substr(i, close - i);
            i = close + 1;
        } else if (c == '"') {
            for (;;) {
                if (i == text.size()) return std::nullopt;
                char d = text[i++];
                if (d == '"') break;
                // Inside double quotes a backslash escapes only these; otherwise it is itself.
                if (d == '\\' && i < text.size() &&
                    std::string_view("$`\"\\").find(text[i]) != std::string_view::npos)
                    d = text[i++];
                word += d;
            }
        } else {
            word += c;
        }
    }
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] != '#') return std::nullopt;
    return word;
}

}  // namespace

std::optional<std::string> FullNameFromComment(std::string_view comment) {
    std::string_view first = comment.substr(0, comment.find(','));
    if (first.empty()) return std::nullopt;
    return std::string(first);
}

std::optional<PasswdNames> PasswdEntryNames(std::string_view line, bool whole, uint32_t uid) {
    std::string_view fields[5];
    size_t count = 0, start = 0;
    // The name, password, uid and gid fields each end at a colon within the known bytes; the
    // comment is whatever follows, up to its colon or to the end of what is known.
    while (count < 4) {
        size_t colon = line.find(':', start);
        if (colon == std::string_view::npos) return std::nullopt;
        fields[count++] = line.substr(start, colon - start);
        start = colon + 1;
    }
    if (fields[0].empty() || WholeNumber<uint32_t>(fields[2]) != uid) return std::nullopt;
    PasswdNames names{std::string(fields[0]), std::nullopt};
    std::string_view comment = line.substr(start);
    size_t end = comment.find_first_of(",:");
    if (end != std::string_view::npos || whole)
        names.fullName = FullNameFromComment(comment.substr(0, end));
    return names;
}

std::optional<std::string> ShellAssignment(std::string_view text, std::string_view name) {
    std::optional<std::string> value;
    std::string_view line;
    while (NextLine(text, line)) {
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
            line[name.size()] != '=')
            continue;
        value = ShellWord(line.substr(name.size() + 1));
    }
    if (!value || value->empty()) return std::nullopt;
    return value;
}

}  // namespace macos::live
