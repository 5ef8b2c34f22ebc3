// How ioreg prints, as this reader undoes it:
// - Each entry is a line "+-o NAME  <class CLASS, id 0x…, …>" (systems before 10.6 print no id),
//   its depth in the tree given by the column of "+-o"; its properties follow between "{" and
//   "}", one `"key" = value` a line, behind a prefix of blanks and "|".
// - Strings are printed in Mac Roman without escapes; a string Mac Roman cannot hold prints as
//   nothing at all. A string may run over several lines.
// - Numbers are unsigned 64-bit, in decimal or as 0x… hex. plist::Node holds an int64_t, so a
//   number at or above 2^63 is kept as its bit pattern (0xfffffffffd124100 reads back as
//   -49135360), the 64 bits the registry held.
// - Data is <hex>, or <"text"> when its bytes look like text: several NUL-separated strings as
//   "a","b", zero padding at the end dropped. Each string is read back followed by one NUL.
// - Yes and No, dictionaries {"k"=v,…}, arrays (v,…).
// - Without -w0 a line is cut at the terminal's width (a "$" where it was cut), and a mailed
//   capture may end inside a line.
// - An entry with several providers is printed below each of them, with the same id each time:
//   it is one entry, whose parent is the first provider printed. Without ids nothing tells the
//   printings apart, so there each is an entry of its own.
#include "macos/sources/described/formats/IoregText.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "codecs/MacRoman.h"
#include "codecs/Utf8.h"
#include "macos/sources/described/formats/KeyPositions.h"
#include "macos/sources/described/formats/SizedLists.h"
#include "macos/sources/described/formats/TextLines.h"

namespace macos::described {
namespace {

using Node = plist::Node;
using Kind = Node::Kind;
using Properties = std::vector<std::pair<std::string, Node>>;

// Limits on what one text may make this reader hold. Dumps of real Macs are a few MB with tens of
// thousands of values and a nesting of less than ten; past a limit the text (size) or the value
// (depth, count) is not read, with a warning.
constexpr size_t kMaxText = size_t(64) << 20;   // 64 MiB
constexpr int kMaxDepth = 64;                   // containers within one value
constexpr size_t kMaxValues = size_t(1) << 20;  // values of all properties together
constexpr size_t kMaxWarnings = 1000;           // then one warning that says more were left out

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the members of the containers being read wait until their container ends (TakeFrom).
// One for a whole dump, reused line after line.
struct OpenMembers {
    std::deque<Node> items;
    std::deque<std::pair<std::string, Node>> entries;
};

// One value of a property line, read from a position to the end of the line.
class ValueReader {
  public:
    enum class Outcome {
        Whole,    // read to its end
        Partial,  // a container cut at the end of the line, holding the members read whole
        Cut,      // cut at the end of the line before anything whole was read
        Bad,      // not a value of ioreg's printing
    };

    ValueReader(std::string_view text, size_t& budget, OpenMembers& open)
        : text_(text), budget_(budget), open_(open) {}

    Outcome Read(Node& out, int depth) {
        if (AtEnd()) return Outcome::Cut;
        if (budget_ == 0) return Fail("more values than one dump may hold");
        --budget_;
        char c = text_[pos_];
        if (c == '"') return ReadString(out);
        if (c == '<') return ReadData(out);
        if (c == '{') return ReadDictionary(out, depth);
        if (c == '(') return ReadArray(out, depth);
        if (c == 'Y' || c == 'N') return ReadBoolean(out);
        if (IsDigit(c)) return ReadNumber(out);
        return Fail("a value of an unknown form");
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    size_t Position() const { return pos_; }
    const std::string& Problem() const { return problem_; }
    // Members printed as nothing (strings Mac Roman cannot hold) or printed twice were left out.
    bool LeftOut() const { return leftOut_; }

  private:
    Outcome Fail(std::string problem) {
        problem_ = std::move(problem);
        return Outcome::Bad;
    }

    char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    // A string inside a container ends at the first quote that a delimiter follows.
    Outcome ReadString(Node& out) {
        size_t start = pos_ + 1;
        for (size_t i = start; i < text_.size(); ++i) {
            if (text_[i] != '"') continue;
            char next = At(i + 1);
            if (next == ',' || next == '}' || next == ')') {
                out = PropertyString(codecs::MacRomanToUTF8(text_.substr(start, i - start)));
                pos_ = i + 1;
                return Outcome::Whole;
            }
        }
        pos_ = text_.size();
        return Outcome::Cut;
    }

    Outcome ReadData(Node& out) {
        ++pos_;
        std::string bytes;
        if (At(pos_) == '"') {
            // "a","b": each string ends at a quote followed by '>' or by ',"'.
            while (true) {
                size_t start = pos_ + 1;
                size_t end = std::string_view::npos;
                for (size_t i = start; i < text_.size(); ++i)
                    if (text_[i] == '"' &&
                        (At(i + 1) == '>' || (At(i + 1) == ',' && At(i + 2) == '"'))) {
                        end = i;
                        break;
                    }
                if (end == std::string_view::npos) {
                    pos_ = text_.size();
                    return Outcome::Cut;
                }
                bytes.append(text_.substr(start, end - start));
                bytes += '\0';
                if (At(end + 1) == '>') {
                    pos_ = end + 2;
                    break;
                }
                pos_ = end + 2;
            }
        } else {
            size_t start = pos_;
            while (!AtEnd() && IsHexDigit(text_[pos_])) ++pos_;
            if (AtEnd()) return Outcome::Cut;
            if (text_[pos_] != '>')
                return Fail("data with a character that is no hexadecimal digit");
            size_t count = pos_ - start;
            if (count % 2) return Fail("data with an odd number of hexadecimal digits");
            bytes.reserve(count / 2);
            for (size_t i = start; i < pos_; i += 2)
                bytes += char(HexValue(text_[i]) * 16 + HexValue(text_[i + 1]));
            ++pos_;
        }
        out = PropertyData(std::move(bytes));
        return Outcome::Whole;
    }

    Outcome ReadBoolean(Node& out) {
        bool yes = text_[pos_] == 'Y';
        std::string_view word = yes ? "Yes" : "No";
        std::string_view here = text_.substr(pos_, word.size());
        if (here == word) {
            pos_ += word.size();
            out = PropertyBoolean(yes);
            return Outcome::Whole;
        }
        if (pos_ + here.size() == text_.size() && word.substr(0, here.size()) == here) {
            pos_ = text_.size();
            return Outcome::Cut;
        }
        return Fail("a word that is neither Yes nor No");
    }

    Outcome ReadNumber(Node& out) {
        uint64_t value = 0;
        if (At(pos_) == '0' && At(pos_ + 1) == 'x') {
            pos_ += 2;
            size_t start = pos_, significant = 0;
            while (!AtEnd() && IsHexDigit(text_[pos_])) {
                if (significant || text_[pos_] != '0') ++significant;
                value = value * 16 + uint64_t(HexValue(text_[pos_]));
                ++pos_;
            }
            if (pos_ == start) return AtEnd() ? Outcome::Cut : Fail("0x without digits");
            if (significant > 16) return Fail("a number above 64 bits");
        } else {
            while (!AtEnd() && IsDigit(text_[pos_])) {
                uint64_t digit = uint64_t(text_[pos_] - '0');
                if (value > (UINT64_MAX - digit) / 10) return Fail("a number above 64 bits");
                value = value * 10 + digit;
                ++pos_;
            }
        }
        out = PropertyInteger(int64_t(value));  // the bit pattern, as the file-top comment says
        return Outcome::Whole;
    }

    // After a member: ',' goes on, the closer ends the container, the end of the line cuts it.
    enum class After { Next, Close, Cut, Bad };
    After Delimiter(char closer) {
        if (AtEnd()) return After::Cut;
        char c = text_[pos_++];
        if (c == ',') return After::Next;
        if (c == closer) return After::Close;
        return After::Bad;
    }

    // A member's value that is a cut container is kept with what it holds; a cut scalar is not.
    static bool Keep(Outcome outcome) {
        return outcome == Outcome::Whole || outcome == Outcome::Partial;
    }

    Outcome ReadDictionary(Node& out, int depth) {
        if (depth >= kMaxDepth) return Fail("containers nested deeper than 64");
        size_t mark = open_.entries.size();
        Outcome outcome = ReadMembers(mark, depth);
        out = PropertyDictionary(TakeFrom(open_.entries, mark));
        return outcome;
    }

    // Reads the members onto open_.entries after `mark`.
    Outcome ReadMembers(size_t mark, int depth) {
        auto& out = open_.entries;
        auto keyAt = [&out, mark](size_t i) { return std::string_view(out[mark + i].first); };
        ++pos_;
        if (At(pos_) == '}') {
            ++pos_;
            return Outcome::Whole;
        }
        KeyPositions keys;
        while (true) {
            if (AtEnd()) return Outcome::Partial;
            if (text_[pos_] != '"') return Fail("a dictionary key that is no string");
            size_t start = pos_ + 1, end = text_.find("\"=", start);
            if (end == std::string_view::npos) {
                pos_ = text_.size();
                return Outcome::Partial;
            }
            std::string key = codecs::MacRomanToUTF8(text_.substr(start, end - start));
            pos_ = end + 2;
            Node value;
            Outcome outcome = Outcome::Whole;
            bool shown = !(At(pos_) == ',' || At(pos_) == '}');
            if (shown) {
                outcome = Read(value, depth + 1);
                if (outcome == Outcome::Bad) return outcome;
                if (outcome == Outcome::Partial || outcome == Outcome::Cut) {
                    if (outcome == Outcome::Partial && keys.Insert(key, keyAt))
                        out.emplace_back(std::move(key), std::move(value));
                    return Outcome::Partial;
                }
            }
            After after = Delimiter('}');
            if (after == After::Bad)
                return Fail("a dictionary member followed by a stray character");
            if (after == After::Cut) return Outcome::Partial;
            if (!shown || !keys.Insert(key, keyAt))
                leftOut_ = true;
            else if (Keep(outcome))
                out.emplace_back(std::move(key), std::move(value));
            if (after == After::Close) return Outcome::Whole;
        }
    }

    Outcome ReadArray(Node& out, int depth) {
        if (depth >= kMaxDepth) return Fail("containers nested deeper than 64");
        size_t mark = open_.items.size();
        Outcome outcome = ReadItems(depth);
        out = PropertyArray(TakeFrom(open_.items, mark));
        return outcome;
    }

    // Reads the items onto open_.items.
    Outcome ReadItems(int depth) {
        auto& out = open_.items;
        ++pos_;
        if (At(pos_) == ')') {
            ++pos_;
            return Outcome::Whole;
        }
        while (true) {
            if (AtEnd()) return Outcome::Partial;
            Node value;
            Outcome outcome = Outcome::Whole;
            bool shown = !(At(pos_) == ',' || At(pos_) == ')');
            if (shown) {
                outcome = Read(value, depth + 1);
                if (outcome == Outcome::Bad) return outcome;
                if (outcome == Outcome::Partial || outcome == Outcome::Cut) {
                    if (outcome == Outcome::Partial) out.push_back(std::move(value));
                    return Outcome::Partial;
                }
            }
            After after = Delimiter(')');
            if (after == After::Bad) return Fail("an array item followed by a stray character");
            if (after == After::Cut) return Outcome::Partial;
            if (shown)
                out.push_back(std::move(value));
            else
                leftOut_ = true;
            if (after == After::Close) return Outcome::Whole;
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t& budget_;
    OpenMembers& open_;
    std::string problem_;
    bool leftOut_ = false;
};

// The blanks and bars of the tree in front of a line's content.
size_t PrefixLength(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '|')) ++n;
    return n;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

struct EntryLine {
    std::string printedName, className;
    std::optional<std::string> id;  // "0x…" as printed
    bool complete = false;          // the header's closing '>' is there
};

EntryLine ReadEntryLine(std::string_view rest) {
    EntryLine entry;
    std::string_view after = rest.substr(4);  // past "+-o "
    size_t open = after.find("  <");
    if (open == std::string_view::npos) {
        entry.printedName = std::string(after);
        return entry;
    }
    entry.printedName = std::string(after.substr(0, open));
    std::string_view header = after.substr(open + 3);
    size_t close = header.find('>');
    entry.complete = close != std::string_view::npos;
    if (entry.complete) header = header.substr(0, close);
    if (StartsWith(header, "class ")) {
        std::string_view name = header.substr(6);
        size_t comma = name.find(',');
        if (comma != std::string_view::npos || entry.complete)
            entry.className = std::string(name.substr(0, comma));
    }
    size_t id = header.find(", id 0x");
    if (id != std::string_view::npos) {
        std::string_view digits = header.substr(id + 5);
        size_t n = 2;
        while (n < digits.size() && IsHexDigit(digits[n])) ++n;
        bool ended = n == digits.size() ? entry.complete : digits[n] == ',';
        if (n > 2 && n <= 18 && ended) entry.id = std::string(digits.substr(0, n));
    }
    return entry;
}

class Reader {
  public:
    Reader(std::string_view text, const ClassChains& extra) : lines_(text), extra_(extra) {}

    IoregDump Read() {
        std::string_view line;
        while (lines_.Next(line)) ReadLine(line);
        if (!FinishIoregDump(dump_, extra_))
            Warn(0, "more than 32 framebuffers drive a display; the first 32 are kept");
        if (warningsLeftOut_)
            dump_.warnings.push_back(
                {0, std::to_string(warningsLeftOut_) + " more lines could not be read"});
        return std::move(dump_);
    }

  private:
    void Warn(size_t line, std::string message, std::string kind = "", std::string advice = "") {
        if (dump_.warnings.size() < kMaxWarnings)
            dump_.warnings.push_back({line, std::move(message), std::move(kind), std::move(advice)});
        else
            ++warningsLeftOut_;
    }

    void ReadLine(std::string_view line) {
        size_t prefix = PrefixLength(line);
        std::string_view rest = line.substr(prefix);
        if (rest.empty() || rest == "{" || rest == "}") return;
        if (StartsWith(rest, "+-o ")) return ReadEntry(prefix, rest);
        if (rest[0] == '"') return ReadProperty(line.substr(0, prefix), rest);
        Warn(lines_.number(), "not a line of ioreg's printing; skipped");
    }

    void ReadEntry(size_t column, std::string_view rest) {
        EntryLine line = ReadEntryLine(rest);
        if (!line.complete)
            Warn(lines_.number(), line.className.empty()
                                      ? "an entry line cut short; its class is not known"
                                      : "an entry line cut short");
        while (!stack_.empty() && stack_.back().column >= column) stack_.pop_back();
        std::string parent = stack_.empty() ? "" : dump_.entries[stack_.back().entry].name;

        if (line.id) {
            auto seen = byId_.find(*line.id);
            if (seen != byId_.end()) {
                // The same entry below another provider: its children are its own.
                stack_.push_back({column, seen->second});
                current_.reset();
                return;
            }
        }
        std::string name = IoregEntryName(line.printedName, line.id, dump_.entries.size() + 1);

        IORegistryEntryModel entry;
        entry.name = name;
        if (!line.className.empty()) entry.classes = {line.className};
        entry.parent = std::move(parent);
        entry.origin = AtLine(lines_.number());
        size_t index = dump_.entries.size();
        dump_.entries.push_back(std::move(entry));
        if (line.id) byId_.emplace(*line.id, index);
        stack_.push_back({column, index});
        current_ = index;
        currentKeys_.Clear();
    }

    void ReadProperty(std::string_view prefix, std::string_view rest) {
        size_t number = lines_.number();
        size_t keyEnd = std::string_view::npos;
        for (size_t i = rest.find("\" =", 1); i != std::string_view::npos;
             i = rest.find("\" =", i + 1))
            if (i + 3 == rest.size() || rest[i + 3] == ' ') {
                keyEnd = i;
                break;
            }
        if (keyEnd == std::string_view::npos) {
            Warn(number, "a property line without \" = \"; skipped");
            return;
        }
        std::string key = codecs::MacRomanToUTF8(rest.substr(1, keyEnd - 1));
        std::string_view text = rest.substr(std::min(keyEnd + 4, rest.size()));
        // Where ioreg cut a line at the terminal's width it printed a "$"; no value ends in one.
        bool cut = lines_.Unterminated();
        // The warnings of lines cut at the width fold into one, which says how to keep them whole.
        std::string cutKind;
        if (!text.empty() && text.back() == '$') {
            text.remove_suffix(1);
            cut = true;
            // One terminal printed the capture: its width is the first cut line's characters,
            // its "$" included (a later line's bytes may stand for fewer characters).
            if (!cutColumns_) {
                cutColumns_ = 0;
                for (std::string_view part : {prefix, rest})
                    for (char c : part)
                        *cutColumns_ += !codecs::IsUTF8Continuation(static_cast<unsigned char>(c));
            }
            cutKind = "lines cut at " + std::to_string(*cutColumns_) + " columns";
        }
        const std::string advice = cutKind.empty() ? "" : "capture with `ioreg -lw0` to keep them whole";
        if (!current_) {
            // A repeated entry's properties were read with its first printing.
            if (stack_.empty() || dump_.entries.empty())
                Warn(number, "a property outside any entry; skipped");
            SkipStringLines(prefix, text);
            return;
        }
        if (text.empty()) {
            Warn(number,
                 "\"" + key + "\" has no value shown (a string ioreg could not print); left out");
            return;
        }

        Node value;
        if (text[0] == '"') {
            if (!ReadTopString(prefix, text, value)) {
                Warn(number, "\"" + key + "\" is a string cut short; left out", cutKind, advice);
                return;
            }
        } else {
            ValueReader reader(text, budget_, open_);
            auto outcome = reader.Read(value, 0);
            using Outcome = ValueReader::Outcome;
            if (outcome == Outcome::Whole && !reader.AtEnd()) {
                Warn(number, "\"" + key + "\" has text after its value; left out");
                return;
            }
            // A number at the place a line was cut may have lost digits.
            if (outcome == Outcome::Whole && cut && value.kind() == Kind::Integer)
                outcome = Outcome::Cut;
            if (outcome == Outcome::Bad) {
                Warn(number, "\"" + key + "\": " + reader.Problem() + "; left out");
                return;
            }
            if (outcome == Outcome::Cut) {
                Warn(number, "\"" + key + "\" is cut short; left out", cutKind, advice);
                return;
            }
            if (outcome == Outcome::Partial)
                Warn(number, "\"" + key + "\" is cut short; kept what it holds", cutKind, advice);
            else if (reader.LeftOut())
                Warn(number, "\"" + key +
                                 "\" has members that were not shown or were printed twice; "
                                 "left them out");
        }
        auto& entry = dump_.entries[*current_];
        auto keyAt = [&entry](size_t i) { return std::string_view(entry.properties[i].first); };
        if (!currentKeys_.Insert(key, keyAt)) {
            Warn(number, "\"" + key + "\" is printed twice; kept the first");
            return;
        }
        if (entry.properties.empty()) MakeRoomForProperties(entry, prefix);
        AddProperty(entry, std::move(key), std::move(value),
                    AtLine(number, cutKind.empty() ? 0 : uint16_t(std::min<size_t>(*cutColumns_, UINT16_MAX))));
    }

    // Room for the properties of the entry its first property line begins: one for each property
    // line (of the first one's indentation) up to the next entry line.
    void MakeRoomForProperties(IORegistryEntryModel& entry, std::string_view prefix) {
        NumberedLines ahead = lines_;
        size_t count = 1;
        std::string_view line;
        while (ahead.Next(line)) {
            if (StartsWith(line.substr(PrefixLength(line)), "+-o ")) break;
            count += StartsWith(line, prefix) && line.size() > prefix.size() && line[prefix.size()] == '"';
        }
        entry.properties.reserve(count);
        entry.propertyOrigins.reserve(count);
    }

    // Whether a line ends a string that runs over lines without being its part: a property or
    // the end of the block of the same entry, or an entry line.
    static bool EndsStringLines(std::string_view prefix, std::string_view line) {
        if (StartsWith(line.substr(PrefixLength(line)), "+-o ")) return true;
        if (!StartsWith(line, prefix)) return false;
        char next = line.size() > prefix.size() ? line[prefix.size()] : '\0';
        return next == '"' || next == '}';
    }

    // A top-level string: to the last quote of its line, or over the lines up to one that ends
    // with a quote.
    bool ReadTopString(std::string_view prefix, std::string_view text, Node& value) {
        if (budget_ == 0) return false;
        --budget_;
        value = Node();
        if (text.size() >= 2 && text.back() == '"') {
            value = PropertyString(codecs::MacRomanToUTF8(text.substr(1, text.size() - 2)));
            return true;
        }
        std::string joined(text.substr(1));
        std::string_view line;
        while (true) {
            auto mark = lines_.Here();
            if (!lines_.Next(line)) return false;
            if (EndsStringLines(prefix, line)) {
                lines_.Back(mark);
                return false;
            }
            joined += '\n';
            if (!line.empty() && line.back() == '"') {
                joined.append(line.substr(0, line.size() - 1));
                value = PropertyString(codecs::MacRomanToUTF8(joined));
                return true;
            }
            joined.append(line);
        }
    }

    void SkipStringLines(std::string_view prefix, std::string_view text) {
        if (!text.empty() && text[0] == '"') {
            Node ignored;
            size_t budget = budget_;
            ReadTopString(prefix, text, ignored);
            budget_ = budget;
        }
    }

    struct Open {
        size_t column, entry;
    };

    NumberedLines lines_;
    const ClassChains& extra_;
    IoregDump dump_;
    std::vector<Open> stack_;  // the entries above the next line, by the column of their "+-o"
    std::optional<size_t> current_;  // the entry whose properties follow; none for a repeat
    KeyPositions currentKeys_;
    OpenMembers open_;
    std::unordered_map<std::string, size_t> byId_;
    size_t budget_ = kMaxValues;
    size_t warningsLeftOut_ = 0;
    std::optional<size_t> cutColumns_;  // the width ioreg cut lines at, once one is met
};

std::string_view WithoutBOM(std::string_view text) {
    return StartsWith(text, "\xEF\xBB\xBF") ? text.substr(3) : text;
}

}  // namespace

bool LooksLikeIoreg(std::string_view text) {
    // An entry line among the first lines that are not blank: a mailed capture may have a line
    // or two in front of it.
    NumberedLines lines(WithoutBOM(text.substr(0, 64 * 1024)));
    std::string_view line;
    for (int seen = 0; seen < 8 && lines.Next(line);) {
        std::string_view rest = line.substr(PrefixLength(line));
        if (rest.empty()) continue;
        ++seen;
        if (StartsWith(rest, "+-o ") && rest.find("  <class ") != std::string_view::npos)
            return true;
    }
    return false;
}

IoregDump ReadIoreg(std::string_view text, const ClassChains& extra) {
    if (text.size() > kMaxText) {
        IoregDump dump;
        dump.warnings.push_back({0, "larger than 64 MiB; not read"});
        return dump;
    }
    return Reader(WithoutBOM(text), extra).Read();
}

}  // namespace macos::described
