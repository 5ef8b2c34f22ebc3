// Text of host strings for people: their characters as UTF-8 with every bad piece repaired, and
// a form of any text that is safe to write to a terminal in one line. Pure functions over the
// project's UTF-8 codec.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The one wording of a number refused, for an option's value and a call's argument alike:
// "takes a whole number from 1 to 1024, not 0". kind and the bounds as a person reads them.
inline std::string RangeProblem(const std::string& kind, const std::string& low,
                                const std::string& high, std::string_view given) {
    return "takes " + kind + " from " + low + " to " + high + ", not " + std::string(given);
}

struct RepairedText {
    // UTF-8, each invalid piece of the bytes replaced by U+FFFD; absent when the bytes have no
    // characters (raw bytes, an unknown encoding).
    std::optional<std::string> text;
    // False when text is absent or a repair: it no longer gives back the same bytes.
    bool exact = false;
};

// The bytes, in the encoding, as UTF-8 text.
RepairedText TextOf(std::string_view bytes, uint32_t encoding);
// Bytes taken as UTF-8, each invalid sequence replaced by U+FFFD.
std::string RepairedUTF8(std::string_view bytes);

// Bytes taken as UTF-8 with everything that could act on a terminal or break the line written
// as an escape: \n \r \t, other control characters and DEL as \xHH, C1 controls and the line,
// paragraph and direction marks as \uHHHH, each byte of an invalid sequence as \xHH, and a
// backslash as \\ (so escapes read back unambiguously). With quoted, a double quote is \" too.
std::string Printable(std::string_view bytes, bool quoted = false);

}  // namespace host
