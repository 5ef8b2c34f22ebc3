// The JSON tree is built from nlohmann's SAX events; an iterator that counts the line ends the
// parser consumes gives each event its line. The parse stops at the first syntax error, at a
// repeated key and at the limits; where the caller keeps a prefix, what is open then is closed.
#include "macos/sources/described/formats/JsonTree.h"

#include <deque>
#include <iterator>
#include <nlohmann/json.hpp>

#include "macos/sources/described/formats/KeyPositions.h"
#include "macos/sources/described/formats/SizedLists.h"
#include "macos/sources/described/formats/TextLines.h"

namespace macos::described {
namespace {

std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

// Counts the line ends the parser has consumed, so an event knows its line.
struct CountingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    const char* at = nullptr;
    size_t* lineEnds = nullptr;
    char* lastRead = nullptr;
    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        if (EndsLine(*at, *lastRead)) ++*lineEnds;
        *lastRead = *at;
        ++at;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at == other.at; }
    bool operator!=(const CountingIterator& other) const { return at != other.at; }
};

class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    // The identifier of nlohmann's out_of_range error for a number no type can hold.
    static constexpr int kNumberOverflow = 406;

    TreeBuilder(std::string_view text, const size_t* lineEnds, const char* lastRead,
                const JsonLimits& limits)
        : text_(text), lineEnds_(lineEnds), lastRead_(lastRead), limits_(limits) {}

    bool null() override { return Add(JsonValue{}); }
    bool boolean(bool b) override { return Add(JsonValue::Boolean(b)); }
    bool number_integer(number_integer_t n) override { return AddNumber(JsonValue::Signed(n)); }
    bool number_unsigned(number_unsigned_t n) override { return AddNumber(JsonValue::Unsigned(n)); }
    bool number_float(number_float_t n, const string_t&) override { return AddNumber(JsonValue::Real(n)); }
    bool string(string_t& s) override { return Add(JsonValue::String(std::move(s))); }
    bool binary(binary_t&) override {
        return Fail("binary values have no place in JSON text");
    }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        Frame& frame = stack_.back();
        const size_t mark = frame.mark;
        auto keyAt = [this, mark](size_t i) { return std::string_view(openMembers_[mark + i].first); };
        if (!frame.keys.Insert(k, keyAt))
            return Fail("the key " + Quoted(k) + " appears twice in one object");
        frame.pendingKey = std::move(k);
        frame.pendingLine = Line();
        return true;
    }
    bool parse_error(std::size_t position, const std::string& lastRead,
                     const nlohmann::detail::exception& ex) override {
        // nlohmann's message reads "[json.exception.parse_error.101] parse error at line 3,
        // column 0: syntax error while parsing ... last read: '<token>'; ..."; the line is given
        // apart, from the bytes the parser had taken when it stopped (its look-ahead given back),
        // so only the last part is kept, with the token it quotes (which can be as long as the
        // file) cut to an excerpt. A number too large for any value is said in our own words.
        std::string message;
        if (ex.id == kNumberOverflow) {
            message = "a number too large for any value: " + Excerpt(lastRead);
        } else {
            message = ex.what();
            size_t reason = message.find(": ");
            if (reason != std::string::npos) message = message.substr(reason + 2);
            std::string quoted = "'" + lastRead + "'";
            size_t token = message.find(quoted);
            if (token != std::string::npos)
                message.replace(token, quoted.size(), "'" + Excerpt(lastRead) + "'");
        }
        if (!error) error = SourceWarning{LineAt(text_, position), std::move(message)};
        return false;
    }

    // Closes what is open, each object and array with what it holds so far, after a parse that
    // stopped before the end.
    void CloseOpen() {
        while (!stack_.empty()) Close();
    }

    std::optional<JsonValue> root;
    std::optional<SourceWarning> error;

  private:
    // An object or array being read; its members wait on openMembers_ or openItems_ from `mark`
    // until it ends, then move into a list of their own size.
    struct Frame {
        bool object = false;
        uint32_t line = 0;
        size_t mark = 0;
        KeyPositions keys;
        std::string pendingKey;
        uint32_t pendingLine = 0;
    };

    uint32_t Line() const { return uint32_t(*lineEnds_ + 1); }
    bool Fail(std::string message) {
        if (!error) error = SourceWarning{Line(), std::move(message)};
        return false;
    }
    bool Count() {
        if (++values_ <= limits_.values) return true;
        return Fail("more than " + std::to_string(limits_.values) + " values");
    }
    bool Open(bool object) {
        if (stack_.size() >= limits_.depth)
            return Fail("nesting deeper than " + std::to_string(limits_.depth) + " levels");
        if (!Count()) return false;
        Frame frame;
        frame.object = object;
        frame.line = Line();
        if (KeyLine()) frame.line = stack_.back().pendingLine;
        frame.mark = object ? openMembers_.size() : openItems_.size();
        stack_.push_back(std::move(frame));
        return true;
    }
    bool Close() {
        const Frame& frame = stack_.back();
        JsonValue done = frame.object ? JsonValue::Object(TakeFrom(openMembers_, frame.mark))
                                  : JsonValue::Array(TakeFrom(openItems_, frame.mark));
        done.line = frame.line;
        stack_.pop_back();
        return Place(std::move(done));
    }
    // The parser reads one character past a number to see where it ends; a line end read so
    // belongs to the next line.
    bool AddNumber(JsonValue v) {
        bool lookAheadEndsLine = *lastRead_ == '\n' || *lastRead_ == '\r';
        return Add(std::move(v), Line() - (lookAheadEndsLine ? 1 : 0));
    }
    bool Add(JsonValue v) { return Add(std::move(v), Line()); }
    bool Add(JsonValue v, uint32_t line) {
        if (!Count()) return false;
        v.line = KeyLine() ? stack_.back().pendingLine : line;
        return Place(std::move(v));
    }
    // Whether the value read now is a member that takes its key's line.
    bool KeyLine() const { return limits_.keyLines && !stack_.empty() && stack_.back().object; }
    bool Place(JsonValue v) {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& frame = stack_.back();
        if (frame.object)
            openMembers_.emplace_back(std::move(frame.pendingKey), std::move(v));
        else
            openItems_.push_back(std::move(v));
        return true;
    }

    std::string_view text_;
    const size_t* lineEnds_;
    const char* lastRead_;
    JsonLimits limits_;
    std::vector<Frame> stack_;
    std::deque<std::pair<std::string, JsonValue>> openMembers_;
    std::deque<JsonValue> openItems_;
    size_t values_ = 0;
};


}  // namespace

JsonTree ParseJsonTree(std::string_view text, const JsonLimits& limits) {
    JsonTree tree;
    size_t lineEnds = 0;
    char lastRead = 0;
    TreeBuilder builder(text, &lineEnds, &lastRead, limits);
    CountingIterator first{text.data(), &lineEnds, &lastRead};
    CountingIterator last{text.data() + text.size(), &lineEnds, &lastRead};
    bool parsed = nlohmann::json::sax_parse(first, last, &builder);
    if (!parsed || !builder.root) {
        tree.error = builder.error.value_or(SourceWarning{lineEnds + 1, "not a JSON document"});
        if (!limits.keepPrefix) return tree;
        builder.CloseOpen();
    }
    tree.root = std::move(builder.root);
    return tree;
}

JsonObjectStart LookAtJsonObject(std::string_view text, size_t lookBytes) {
    JsonObjectStart start;
    text = text.substr(0, lookBytes);
    size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos || text[at] != '{') return start;
    start.object = true;
    // Outside strings, the depth of objects and arrays; a string at depth 1 after "{" or "," is
    // a key.
    size_t depth = 0;
    bool keyNext = false;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            size_t end = at + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            if (end >= text.size()) break;
            if (depth == 1 && keyNext) {
                if (start.keyCount++ == 0) start.firstKeyLine = LineAt(text, at);
                if (start.keys.size() < JsonObjectStart::kMostKeys)
                    start.keys.push_back(text.substr(at + 1, end - at - 1));
                keyNext = false;
            }
            at = end;
        } else if (c == '{' || c == '[') {
            keyNext = ++depth == 1;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) break;
        } else if (c == ',') {
            keyNext = depth == 1;
        }
    }
    return start;
}

}  // namespace macos::described
