// Strict XML property-list parser: a recursive descent over the document
// bytes with one cursor, every read bounds-checked against the view. Relies
// on the C++ standard library (std::from_chars for numbers, so the result
// does not depend on the C locale) and the project's UTF-8 codec.
#include "macos/plist/PropertyListXML.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_set>
#include <system_error>

#include "codecs/Unicode.h"
#include "codecs/Utf8.h"

namespace macos::plist {
namespace {

// Containers (dict or array) that may be open at once; bounds the recursion.
constexpr int kMaxDepth = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == ':' ||
           c == '.' || c == '-' || static_cast<unsigned char>(c) >= 0x80;
}

// The whole document must be UTF-8 without NUL bytes: strings go on to become
// Core Foundation strings, which cannot hold broken sequences. Returns the
// length of the longest prefix that is, which ends between two characters.
size_t ValidUtf8Prefix(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Eight ASCII bytes at a time, none of them NUL (most of a document is markup).
        constexpr uint64_t kHigh = 0x8080808080808080u, kOnes = 0x0101010101010101u;
        uint64_t word;
        if (s.size() - i >= sizeof word) {
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & kHigh) == 0 && ((word - kOnes) & ~word & kHigh) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (s[i] == 0) return i;
        const codecs::DecodeStep step = codecs::UTF8At(s, i);
        if (!step.valid) return i;
        i += step.length;
    }
    return i;
}

bool IsValidUtf8(std::string_view s) { return ValidUtf8Prefix(s) == s.size(); }

bool ParseInteger(std::string_view s, int64_t& out) {
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty()) return false;
    for (char c : digits) {
        if (!IsDigit(c)) return false;
    }
    // from_chars takes a leading '-' but not '+', so a '+' is left behind.
    const char* first = s.front() == '+' ? digits.data() : s.data();
    const char* last = s.data() + s.size();
    const auto result = std::from_chars(first, last, out);
    return result.ec == std::errc() && result.ptr == last;
}

// Decimal or exponent notation, "inf", "infinity" and "nan" in any case,
// with an optional sign; no surrounding whitespace, no hexadecimal floats.
// Values beyond the range of a double are rejected rather than clamped.
bool ParseReal(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) return false;
    }
    if (s.empty()) return false;
    const char* last = s.data() + s.size();
    const auto result = std::from_chars(s.data(), last, out, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == last;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (IsDigit(c)) return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Whitespace may appear anywhere; the padding must complete the last group
// of four exactly, and the bits it leaves unused must be zero, so every byte
// string has exactly one accepted spelling apart from whitespace.
bool DecodeBase64(std::string_view s, std::string& out) {
    uint32_t buffer = 0;
    int bits = 0;
    size_t symbols = 0;
    size_t padding = 0;
    for (char c : s) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = Base64Value(c);
        if (value < 0 || padding != 0) return false;
        ++symbols;
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
            buffer &= (1u << bits) - 1;
        }
    }
    if (symbols % 4 == 1) return false;
    if (padding != (4 - symbols % 4) % 4) return false;
    return buffer == 0;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Exactly "YYYY-MM-DDTHH:MM:SSZ" naming a real UTC calendar time; no leap
// seconds, no fractions, no other zones.
bool IsValidDate(std::string_view s) {
    static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
    if (s.size() != kPattern.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (kPattern[i] == 'd' ? !IsDigit(s[i]) : s[i] != kPattern[i]) return false;
    }
    auto number = [s](size_t at, size_t count) {
        int value = 0;
        for (size_t i = at; i < at + count; ++i) value = value * 10 + (s[i] - '0');
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    static constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return false;
    const int days = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day < 1 || day > days) return false;
    return number(11, 2) <= 23 && number(14, 2) <= 59 && number(17, 2) <= 59;
}

class Parser {
  public:
    explicit Parser(std::string_view document, KeyLines* keyLines = nullptr)
        : doc_(document), keyLines_(keyLines) {}

    bool ParseDocument(Node& root) {
        if (!IsValidUtf8(doc_)) return false;
        std::string_view name;
        bool empty = false;
        if (!ReadRootStart(name, empty)) return false;
        if (!ParseValue(name, empty, 0, root)) return false;
        return ReadDocumentEnd();
    }

    // The root array's items one by one, keeping those before the first that
    // cannot be read. Reading stops at the first byte that is not UTF-8 as at
    // the end of the document. False where no root array starts.
    bool ParseArrayPrefix(ArrayPrefix& out) {
        const size_t size = doc_.size();
        doc_ = doc_.substr(0, ValidUtf8Prefix(doc_));
        std::string_view name;
        bool empty = false;
        if (!ReadRootStart(name, empty) || name != "array") return false;
        bool read = empty;
        while (!read) {
            if (!SkipMisc()) break;
            if (StartsWith("</")) {
                read = ReadEndTag("array");
                break;
            }
            Node value;
            if (!ReadStartTag(name, empty, false) || !ParseValue(name, empty, 1, value)) break;
            out.items.push_back(std::move(value));
        }
        out.whole = read && ReadDocumentEnd() && doc_.size() == size;
        if (!out.whole) out.stopLine = LineAt(pos_);
        return true;
    }

  private:
    // The frame before the root value: BOM, declaration, DOCTYPE, comments,
    // the <plist> start tag; then the root value's start tag.
    bool ReadRootStart(std::string_view& name, bool& empty) {
        Consume("\xEF\xBB\xBF");
        // The declaration is only recognised at the very start, as in XML.
        if (StartsWith("<?xml") && pos_ + 5 < doc_.size() && IsSpace(doc_[pos_ + 5])) {
            const size_t end = doc_.find("?>", pos_ + 5);
            if (end == std::string_view::npos) return false;
            pos_ = end + 2;
        }
        if (!SkipMisc()) return false;
        if (StartsWith("<!DOCTYPE")) {
            if (!SkipDoctype() || !SkipMisc()) return false;
        }
        if (!ReadStartTag(name, empty, /*attributes_allowed=*/true)) return false;
        if (name != "plist" || empty) return false;
        return SkipMisc() && ReadStartTag(name, empty, false);
    }

    bool ReadDocumentEnd() {
        if (!SkipMisc() || !ReadEndTag("plist") || !SkipMisc()) return false;
        return pos_ == doc_.size();
    }

    size_t LineAt(size_t at) const {
        const std::string_view before = doc_.substr(0, at);
        size_t line = 1;
        for (char c : before) line += c == '\n';
        return line;
    }

    // The line at the cursor, a line ending at LF, CRLF or a CR alone (a file from an old Mac's
    // editor); the cursor only moves forward, so counting from the last place asked keeps the
    // whole document's count linear.
    uint32_t LineHere() {
        for (; counted_ < pos_ && counted_ < doc_.size(); ++counted_) {
            const char c = doc_[counted_];
            line_ += c == '\n' || (c == '\r' && (counted_ + 1 == doc_.size() || doc_[counted_ + 1] != '\n'));
        }
        return line_;
    }

    bool StartsWith(std::string_view s) const { return doc_.substr(pos_).substr(0, s.size()) == s; }

    bool Consume(std::string_view s) {
        if (!StartsWith(s)) return false;
        pos_ += s.size();
        return true;
    }

    // Returns whether anything was skipped.
    bool SkipSpace() {
        const size_t start = pos_;
        while (pos_ < doc_.size() && IsSpace(doc_[pos_])) ++pos_;
        return pos_ != start;
    }

    // At "<!--". XML forbids "--" inside a comment, so the first "--" must end it.
    bool SkipComment() {
        const size_t dashes = doc_.find("--", pos_ + 4);
        if (dashes == std::string_view::npos || dashes + 2 >= doc_.size() ||
            doc_[dashes + 2] != '>') {
            return false;
        }
        pos_ = dashes + 3;
        return true;
    }

    // Whitespace and comments; false only for an unterminated or bad comment.
    bool SkipMisc() {
        for (;;) {
            SkipSpace();
            if (!StartsWith("<!--")) return true;
            if (!SkipComment()) return false;
        }
    }

    // At "<!DOCTYPE". Quoted identifiers are skipped whole; an internal subset
    // could declare entities, which this parser does not expand, so it is refused.
    bool SkipDoctype() {
        pos_ += 9;
        if (!SkipSpace()) return false;
        while (pos_ < doc_.size()) {
            const char c = doc_[pos_];
            if (c == '"' || c == '\'') {
                const size_t close = doc_.find(c, pos_ + 1);
                if (close == std::string_view::npos) return false;
                pos_ = close + 1;
            } else if (c == '>') {
                ++pos_;
                return true;
            } else if (c == '[' || c == '<') {
                return false;
            } else {
                ++pos_;
            }
        }
        return false;
    }

    bool ReadName(std::string_view& name) {
        const size_t start = pos_;
        while (pos_ < doc_.size() && IsNameChar(doc_[pos_])) ++pos_;
        name = doc_.substr(start, pos_ - start);
        return !name.empty();
    }

    // At '&': appends the character the reference stands for.
    bool ReadReference(std::string& out) {
        ++pos_;
        if (Consume("#")) {
            const bool hex = Consume("x");
            // No digits at all leaves 0, which is refused like a reference to NUL.
            uint32_t cp = 0;
            while (pos_ < doc_.size() && doc_[pos_] != ';') {
                const char c = doc_[pos_];
                uint32_t value;
                if (IsDigit(c)) {
                    value = static_cast<uint32_t>(c - '0');
                } else if (hex && c >= 'a' && c <= 'f') {
                    value = static_cast<uint32_t>(c - 'a' + 10);
                } else if (hex && c >= 'A' && c <= 'F') {
                    value = static_cast<uint32_t>(c - 'A' + 10);
                } else {
                    return false;
                }
                // Saturate above the Unicode range so long digit runs cannot wrap.
                cp = cp > 0x10FFFF ? cp : cp * (hex ? 16 : 10) + value;
                ++pos_;
            }
            if (!Consume(";")) return false;
            if (cp == 0 || !codecs::IsScalarValue(cp)) return false;
            codecs::AppendUTF8(out, cp);
            return true;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& [spelling, character] : kEntities) {
            if (Consume(spelling)) {
                out.push_back(character);
                return true;
            }
        }
        return false;
    }

    // At '<'. Attributes are checked for form and thrown away; value elements
    // take none.
    bool ReadStartTag(std::string_view& name, bool& empty, bool attributes_allowed) {
        if (!Consume("<") || !ReadName(name)) return false;
        // Names seen so far, each looked up once: a tag of many attributes costs its length.
        std::unordered_set<std::string_view> seen;
        for (;;) {
            const bool spaced = SkipSpace();
            if (Consume(">")) {
                empty = false;
                return true;
            }
            if (Consume("/>")) {
                empty = true;
                return true;
            }
            if (!spaced || !attributes_allowed) return false;
            std::string_view attribute;
            if (!ReadName(attribute)) return false;
            if (!seen.insert(attribute).second) return false;
            SkipSpace();
            if (!Consume("=")) return false;
            SkipSpace();
            if (pos_ >= doc_.size() || (doc_[pos_] != '"' && doc_[pos_] != '\'')) return false;
            const char quote = doc_[pos_++];
            std::string scratch;
            while (pos_ < doc_.size() && doc_[pos_] != quote) {
                if (doc_[pos_] == '<') return false;
                if (doc_[pos_] == '&') {
                    if (!ReadReference(scratch)) return false;
                } else {
                    ++pos_;
                }
            }
            if (!Consume(std::string_view(&quote, 1))) return false;
        }
    }

    bool ReadEndTag(std::string_view expected) {
        std::string_view name;
        if (!Consume("</") || !ReadName(name) || name != expected) return false;
        SkipSpace();
        return Consume(">");
    }

    // Character data up to the element's end tag (left unread): references,
    // CDATA sections and comments are taken in, and line ends are normalised
    // to "\n" as an XML processor does. Any child element is refused.
    bool ReadText(std::string& out) {
        while (pos_ < doc_.size()) {
            const char c = doc_[pos_];
            if (c == '<') {
                if (StartsWith("</")) return true;
                if (StartsWith("<!--")) {
                    if (!SkipComment()) return false;
                } else if (StartsWith("<![CDATA[")) {
                    const size_t end = doc_.find("]]>", pos_ + 9);
                    if (end == std::string_view::npos) return false;
                    AppendNormalised(doc_.substr(pos_ + 9, end - (pos_ + 9)), out);
                    pos_ = end + 3;
                } else {
                    return false;
                }
            } else if (c == '&') {
                if (!ReadReference(out)) return false;
            } else if (StartsWith("]]>")) {
                return false;
            } else {
                // Up to the next markup, reference or "]]>".
                const size_t start = pos_;
                size_t end = pos_;
                for (;;) {
                    end = doc_.find_first_of("<&]", end);
                    if (end == std::string_view::npos) end = doc_.size();
                    if (end == doc_.size() || doc_[end] != ']' || doc_.compare(end, 3, "]]>") == 0)
                        break;
                    ++end;
                }
                pos_ = end;
                AppendNormalised(doc_.substr(start, pos_ - start), out);
            }
        }
        return false;
    }

    static void AppendNormalised(std::string_view raw, std::string& out) {
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r') {
                out.push_back('\n');
                if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            } else {
                out.push_back(raw[i]);
            }
        }
    }

    // Text content of a leaf element whose start tag has been read.
    bool ReadLeafText(std::string_view name, bool empty, std::string& out) {
        if (empty) return true;
        return ReadText(out) && ReadEndTag(name);
    }

    // The start tag `name` has been read; `depth` counts the containers
    // already open around it.
    bool ParseValue(std::string_view name, bool empty, int depth, Node& out) {
        if (name == "dict" || name == "array") {
            if (depth >= kMaxDepth) return false;
            if (name == "dict") {
                Node::Entries entries;
                if (!empty && !ParseDictBody(depth + 1, entries)) return false;
                out = Node::Dict(std::move(entries));
            } else {
                Node::Items items;
                if (!empty && !ParseArrayBody(depth + 1, items)) return false;
                out = Node::Array(std::move(items));
            }
            return true;
        }
        std::string text;
        if (!ReadLeafText(name, empty, text)) return false;
        if (name == "string") {
            out = Node::String(std::move(text));
            return true;
        }
        if (name == "integer") {
            int64_t integer = 0;
            if (!ParseInteger(text, integer)) return false;
            out = Node::Integer(integer);
            return true;
        }
        if (name == "real") {
            double real = 0;
            if (!ParseReal(text, real)) return false;
            out = Node::Real(real);
            return true;
        }
        if (name == "true" || name == "false") {
            out = Node::Boolean(name == "true");
            return text.empty();
        }
        if (name == "data") {
            std::string bytes;
            if (!DecodeBase64(text, bytes)) return false;
            out = Node::Data(std::move(bytes));
            return true;
        }
        if (name == "date") {
            if (!IsValidDate(text)) return false;
            out = Node::Date(std::move(text));
            return true;
        }
        return false;  // unknown, or <key> where a value belongs
    }

    bool ParseDictBody(int depth, Node::Entries& out) {
        // A dictionary's keys so far, each looked up once, as its attributes are.
        std::unordered_set<std::string> keys;
        for (;;) {
            if (!SkipMisc()) return false;
            if (StartsWith("</")) return ReadEndTag("dict");
            if (keyLines_) keyLines_->push_back(LineHere());
            std::string_view name;
            bool empty = false;
            if (!ReadStartTag(name, empty, false) || name != "key") return false;
            std::string key;
            if (!ReadLeafText(name, empty, key)) return false;
            if (!keys.insert(key).second) return false;
            // An end tag here, a key without its value, fails as a start tag.
            if (!SkipMisc() || !ReadStartTag(name, empty, false)) return false;
            Node value;
            if (!ParseValue(name, empty, depth, value)) return false;
            out.emplace_back(std::move(key), std::move(value));
        }
    }

    bool ParseArrayBody(int depth, Node::Items& out) {
        for (;;) {
            if (!SkipMisc()) return false;
            if (StartsWith("</")) return ReadEndTag("array");
            std::string_view name;
            bool empty = false;
            if (!ReadStartTag(name, empty, false)) return false;
            Node value;
            if (!ParseValue(name, empty, depth, value)) return false;
            out.push_back(std::move(value));
        }
    }

    std::string_view doc_;
    size_t pos_ = 0;
    KeyLines* keyLines_;
    size_t counted_ = 0;  // the line ends before this offset are counted in line_
    uint32_t line_ = 1;
};

}  // namespace

std::optional<Node> ParseXMLPropertyList(std::string_view document) {
    try {
        Node root;
        Parser parser(document);
        if (!parser.ParseDocument(root)) return std::nullopt;
        return root;
    } catch (...) {
        // Only allocation can throw here; a document too large to hold is malformed to the caller.
        return std::nullopt;
    }
}

std::optional<Node> ParseXMLPropertyList(std::string_view document, KeyLines& keyLines) {
    keyLines.clear();
    try {
        Node root;
        Parser parser(document, &keyLines);
        if (parser.ParseDocument(root)) return root;
    } catch (...) {
        // As above: only allocation can throw.
    }
    keyLines.clear();
    return std::nullopt;
}

std::optional<ArrayPrefix> ParseXMLPropertyListArrayPrefix(std::string_view document) {
    try {
        ArrayPrefix prefix;
        Parser parser(document);
        if (!parser.ParseArrayPrefix(prefix)) return std::nullopt;
        return prefix;
    } catch (...) {
        // Only allocation can throw; a document too large to hold yields nothing.
        return std::nullopt;
    }
}

}  // namespace macos::plist
