// The start of an XML property list as the detectors of formats look at it, before any parsing:
// the text after its <plist ...> tag, and tags skipped past the blanks before them. Both the
// System Report's .spx and ioreg -a are property lists, told apart by their first dictionary.
#pragma once
#include <optional>
#include <string_view>

namespace macos::described {

// The text after the <plist ...> tag; absent where there is none.
inline std::optional<std::string_view> AfterPlistTag(std::string_view text) {
    size_t plist = text.find("<plist");
    if (plist == std::string_view::npos) return std::nullopt;
    size_t close = text.find('>', plist);
    if (close == std::string_view::npos) return std::nullopt;
    return text.substr(close + 1);
}

// Takes the tag off the front of the text, past the blanks and line ends before it; false, the
// blanks taken, where the text does not go on with it.
inline bool SkipTag(std::string_view& text, std::string_view tag) {
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\n' || text[0] == '\r'))
        text.remove_prefix(1);
    if (text.substr(0, tag.size()) != tag) return false;
    text.remove_prefix(tag.size());
    return true;
}

}  // namespace macos::described
