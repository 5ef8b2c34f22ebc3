// JSON text read into a small tree that keeps each value's line, for the readers of JSON formats
// (the machine file, `system_profiler -json`), so that what they state and what they warn of can
// name its line; and a look at the top-level keys of a JSON object, for telling those formats
// apart. Relies on nlohmann-json's SAX parser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// One value of a JSON text with the line it stands on, in 16 bytes: its kind, its line and either
// its scalar, a short string's bytes, or a pointer to what it holds, so that a file of many
// small values costs little beside its text. Moved, never copied.
class JsonValue {
  public:
    enum class Kind : uint8_t { Null, Boolean, Signed, Unsigned, Real, String, Object, Array };
    using Members = std::vector<std::pair<std::string, JsonValue>>;  // Object, in file order
    using Items = std::vector<JsonValue>;                            // Array

    JsonValue() noexcept { held_.pointer = nullptr; }
    JsonValue(JsonValue&& other) noexcept { Steal(other); }
    JsonValue& operator=(JsonValue&& other) noexcept {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    JsonValue(const JsonValue&) = delete;
    JsonValue& operator=(const JsonValue&) = delete;
    ~JsonValue() { Release(); }

    static JsonValue Boolean(bool b) {
        JsonValue v(Kind::Boolean);
        v.held_.boolean = b;
        return v;
    }
    static JsonValue Signed(int64_t n) {
        JsonValue v(Kind::Signed);
        v.held_.signedNumber = n;
        return v;
    }
    static JsonValue Unsigned(uint64_t n) {
        JsonValue v(Kind::Unsigned);
        v.held_.unsignedNumber = n;
        return v;
    }
    static JsonValue Real(double n) {
        JsonValue v(Kind::Real);
        v.held_.real = n;
        return v;
    }
    static JsonValue String(std::string s) {
        JsonValue v(Kind::String);
        if (s.size() <= sizeof v.held_.bytes) {
            s.copy(v.held_.bytes, s.size());
            v.shortText_ = uint8_t(s.size() + 1);
        } else {
            v.held_.pointer = new std::string(std::move(s));
        }
        return v;
    }
    static JsonValue Object(Members members) {
        JsonValue v(Kind::Object);
        if (!members.empty()) v.held_.pointer = new Members(std::move(members));
        return v;
    }
    static JsonValue Array(Items items) {
        JsonValue v(Kind::Array);
        if (!items.empty()) v.held_.pointer = new Items(std::move(items));
        return v;
    }

    Kind kind() const { return kind_; }
    // What a value of that kind holds; one of any other kind answers the empty or zero value.
    bool boolean() const { return kind_ == Kind::Boolean && held_.boolean; }
    int64_t signedNumber() const { return kind_ == Kind::Signed ? held_.signedNumber : 0; }
    uint64_t unsignedNumber() const { return kind_ == Kind::Unsigned ? held_.unsignedNumber : 0; }
    double real() const { return kind_ == Kind::Real ? held_.real : 0; }
    std::string_view text() const {
        if (kind_ != Kind::String) return {};
        if (shortText_) return std::string_view(held_.bytes, shortText_ - 1u);
        return *static_cast<const std::string*>(held_.pointer);
    }
    const Members& members() const {
        static const Members none;
        return kind_ == Kind::Object && held_.pointer ? *static_cast<const Members*>(held_.pointer) : none;
    }
    const Items& items() const {
        static const Items none;
        return kind_ == Kind::Array && held_.pointer ? *static_cast<const Items*>(held_.pointer) : none;
    }

  private:
    explicit JsonValue(Kind kind) : kind_(kind) { held_.pointer = nullptr; }
    // Takes what the other holds, which is left Null; called on a value that owns nothing.
    void Steal(JsonValue& other) noexcept {
        kind_ = other.kind_, shortText_ = other.shortText_, line = other.line, held_ = other.held_;
        other.kind_ = Kind::Null;
        other.shortText_ = 0;
        other.held_.pointer = nullptr;
    }
    void Release() noexcept {
        if (kind_ == Kind::String && !shortText_) delete static_cast<std::string*>(held_.pointer);
        if (kind_ == Kind::Object) delete static_cast<Members*>(held_.pointer);
        if (kind_ == Kind::Array) delete static_cast<Items*>(held_.pointer);
        kind_ = Kind::Null;
        shortText_ = 0;
        held_.pointer = nullptr;
    }

    Kind kind_ = Kind::Null;
    uint8_t shortText_ = 0;  // a String's length + 1 where its bytes are held here; else 0

  public:
    // Of its key in an object where the tree keeps key lines, else where it starts (a file holds
    // < 2^32 lines).
    uint32_t line = 0;

  private:
    union {
        bool boolean;
        int64_t signedNumber;
        uint64_t unsignedNumber;
        double real;
        char bytes[8];
        void* pointer;
    } held_;
};

struct JsonLimits {
    // Nesting deeper than this and more values than this stop the parse: a reader must not
    // recurse without end, nor hold a tree many times the text's size.
    size_t depth = 64;
    size_t values = 500000;
    // Whether a member's line is its key's (the machine file names the key) or its value's own.
    bool keyLines = true;
    // Whether a text cut short or damaged still gives the values read before the break, each
    // open object and array closed there.
    bool keepPrefix = false;
};

struct JsonTree {
    // The document; with keepPrefix, what came before the break, where there was one.
    std::optional<JsonValue> root;
    // Why the parse stopped before the end: a syntax error, a key given twice in one object, a
    // limit reached, with the line.
    std::optional<SourceWarning> error;
};

// The JSON text as a tree; a UTF-8 byte-order mark before it is skipped. Never throws but for
// std::bad_alloc.
JsonTree ParseJsonTree(std::string_view text, const JsonLimits& limits);

// The top-level keys of a JSON object as the first `lookBytes` of its text show them, as written
// between their quotes (escapes not undone), past a UTF-8 byte-order mark and blanks.
struct JsonObjectStart {
    bool object = false;          // the text opens with "{"
    std::vector<std::string_view> keys;  // in order, at most kMostKeys
    size_t keyCount = 0;          // every key seen, kept or not
    size_t firstKeyLine = 0;      // the line of the first key; 0 for none
    static constexpr size_t kMostKeys = 256;
};
JsonObjectStart LookAtJsonObject(std::string_view text, size_t lookBytes);

}  // namespace macos::described
