// The machine file is parsed into a small tree of its own that keeps each value's line, so that
// every warning and error can name it; the parse stops at the first syntax error, at a repeated
// key and at nesting deeper than kMachineFileDepth. Writing goes through nlohmann's ordered
// objects, so keys come out in the order the model lists its facts.
#include "macos/sources/described/formats/MachineFile.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "codecs/HexBytes.h"
#include "codecs/MacRoman.h"
#include "codecs/Utf8.h"
#include "macos/sources/described/formats/KeyPositions.h"
#include "macos/sources/described/formats/SizedLists.h"
#include "macos/sources/described/formats/TextLines.h"
#include "macos/sources/described/facts/VersionFacts.h"

namespace macos::described {
namespace {

// The counts of the host's virtual-memory statistics besides the free pages, by their names in a
// machine file, one row each.
struct VMCount {
    const char* name;
    UInt32 VMStatistics::*count;
};
constexpr VMCount kVMCounts[] = {
    {"active", &VMStatistics::active},
    {"inactive", &VMStatistics::inactive},
    {"wired", &VMStatistics::wired},
    {"zeroFilled", &VMStatistics::zeroFilled},
    {"reactivated", &VMStatistics::reactivated},
    {"pageins", &VMStatistics::pageins},
    {"pageouts", &VMStatistics::pageouts},
    {"faults", &VMStatistics::faults},
    {"copyOnWriteFaults", &VMStatistics::copyOnWriteFaults},
    {"lookups", &VMStatistics::lookups},
    {"hits", &VMStatistics::hits},
    {"purgeable", &VMStatistics::purgeable},
    {"purges", &VMStatistics::purges},
    {"speculative", &VMStatistics::speculative},
};

std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

// ---- The tree --------------------------------------------------------------------------------

// One value of the file with the line it stands on, in 16 bytes: its kind, its line and either
// its scalar, a short string's bytes, or a pointer to what it holds, so that a file of many
// small values costs little beside its text. Moved, never copied.
class Value {
  public:
    enum class Kind : uint8_t { Null, Boolean, Signed, Unsigned, Real, String, Object, Array };
    using Members = std::vector<std::pair<std::string, Value>>;  // Object, in file order
    using Items = std::vector<Value>;                            // Array

    Value() noexcept { held_.pointer = nullptr; }
    Value(Value&& other) noexcept { Steal(other); }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { Release(); }

    static Value Boolean(bool b) {
        Value v(Kind::Boolean);
        v.held_.boolean = b;
        return v;
    }
    static Value Signed(int64_t n) {
        Value v(Kind::Signed);
        v.held_.signedNumber = n;
        return v;
    }
    static Value Unsigned(uint64_t n) {
        Value v(Kind::Unsigned);
        v.held_.unsignedNumber = n;
        return v;
    }
    static Value Real(double n) {
        Value v(Kind::Real);
        v.held_.real = n;
        return v;
    }
    static Value String(std::string s) {
        Value v(Kind::String);
        if (s.size() <= sizeof v.held_.bytes) {
            s.copy(v.held_.bytes, s.size());
            v.shortText_ = uint8_t(s.size() + 1);
        } else {
            v.held_.pointer = new std::string(std::move(s));
        }
        return v;
    }
    static Value Object(Members members) {
        Value v(Kind::Object);
        if (!members.empty()) v.held_.pointer = new Members(std::move(members));
        return v;
    }
    static Value Array(Items items) {
        Value v(Kind::Array);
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
    explicit Value(Kind kind) : kind_(kind) { held_.pointer = nullptr; }
    // Takes what the other holds, which is left Null; called on a value that owns nothing.
    void Steal(Value& other) noexcept {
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
    uint32_t line = 0;  // of its key in an object, else where it starts (a file holds < 2^32 lines)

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

    TreeBuilder(std::string_view text, const size_t* lineEnds, const char* lastRead)
        : text_(text), lineEnds_(lineEnds), lastRead_(lastRead) {}

    bool null() override { return Add(Value{}); }
    bool boolean(bool b) override { return Add(Value::Boolean(b)); }
    bool number_integer(number_integer_t n) override { return AddNumber(Value::Signed(n)); }
    bool number_unsigned(number_unsigned_t n) override { return AddNumber(Value::Unsigned(n)); }
    bool number_float(number_float_t n, const string_t&) override { return AddNumber(Value::Real(n)); }
    bool string(string_t& s) override { return Add(Value::String(std::move(s))); }
    bool binary(binary_t&) override {
        return Fail("binary values have no place in a machine file");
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

    std::optional<Value> root;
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
        if (++values_ <= kMachineFileValues) return true;
        return Fail("more than " + std::to_string(kMachineFileValues) + " values");
    }
    bool Open(bool object) {
        if (stack_.size() >= kMachineFileDepth)
            return Fail("nesting deeper than " + std::to_string(kMachineFileDepth) + " levels");
        if (!Count()) return false;
        Frame frame;
        frame.object = object;
        frame.line = Line();
        if (!stack_.empty() && stack_.back().object) frame.line = stack_.back().pendingLine;
        frame.mark = object ? openMembers_.size() : openItems_.size();
        stack_.push_back(std::move(frame));
        return true;
    }
    bool Close() {
        const Frame& frame = stack_.back();
        Value done = frame.object ? Value::Object(TakeFrom(openMembers_, frame.mark))
                                  : Value::Array(TakeFrom(openItems_, frame.mark));
        done.line = frame.line;
        stack_.pop_back();
        return Place(std::move(done));
    }
    // The parser reads one character past a number to see where it ends; a line end read so
    // belongs to the next line.
    bool AddNumber(Value v) {
        bool lookAheadEndsLine = *lastRead_ == '\n' || *lastRead_ == '\r';
        if (!Add(std::move(v))) return false;
        if (lookAheadEndsLine && !stack_.empty() && !stack_.back().object) --openItems_.back().line;
        if (lookAheadEndsLine && stack_.empty()) --root->line;
        return true;
    }
    bool Add(Value v) {
        if (!Count()) return false;
        v.line = Line();
        if (!stack_.empty() && stack_.back().object) v.line = stack_.back().pendingLine;
        return Place(std::move(v));
    }
    bool Place(Value v) {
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
    std::vector<Frame> stack_;
    std::deque<std::pair<std::string, Value>> openMembers_;
    std::deque<Value> openItems_;
    size_t values_ = 0;
};

// ---- Reading the model out of the tree --------------------------------------------------------

// The same rule the file services use to key stated files: components joined by single "/",
// "." left out; empty for a path that is not absolute, holds a NUL or climbs with "..".
std::string NormalFilePath(std::string_view path) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos) return {};
    std::string normal;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (component == "..") return {};
        if (!component.empty() && component != ".") {
            normal += '/';
            normal += component;
        }
        start = end + 1;
    }
    return normal;
}

// The selectors that answer a memory size or a clock: the memory sizes and the hertz figures
// are read unsigned by their callers, the megahertz ones signed.
constexpr OSType kUnsignedSelectors[] = {FourCharCode("ramm"), FourCharCode("ram "),
                                         FourCharCode("lram"), FourCharCode("pclk"),
                                         FourCharCode("bclk")};
constexpr OSType kMegahertzSelectors[] = {FourCharCode("mclk"), FourCharCode("bclm")};
bool IsUnsignedSelector(OSType selector) {
    for (OSType s : kUnsignedSelectors)
        if (s == selector) return true;
    return false;
}
bool IsSizeSelector(OSType selector) {
    for (OSType s : kMegahertzSelectors)
        if (s == selector) return true;
    return IsUnsignedSelector(selector);
}
// The sysctl names that count processors.
bool IsProcessorCount(const std::string& name) {
    return name == "hw.ncpu" || name == "hw.physicalcpu" || name == "hw.logicalcpu";
}

class ModelReader {
  public:
    Imported result;

    void Read(const Value& root) {
        if (root.kind() != Value::Kind::Object)
            return Error(root, "a machine file is one JSON object");
        Machine& m = result.machine;
        for (const auto& [key, value] : root.members()) {
            if (failed()) return;
            if (key == "gestalt")
                Gestalt(value);
            else if (key == "pageSize")
                m.pageSize = Positive(value, key, Whole<UInt32>(value, key));
            else if (key == "freePages")
                m.freePages = Whole<UInt32>(value, key);
            else if (key == "vmStatistics")
                VMCounts(value);
            else if (key == "failingCalls")
                FailingCalls(value);
            else if (key == "sysctl")
                Sysctl(value);
            else if (key == "mpProcessors")
                m.mpProcessors = Positive(value, key, Whole<UInt32>(value, key));
            else if (key == "currentProcessorMHz")
                m.currentProcessorMHz = Positive(value, key, Whole<SInt16>(value, key));
            else if (key == "maximumProcessorMHz")
                m.maximumProcessorMHz = Positive(value, key, Whole<SInt16>(value, key));
            else if (key == "minimumProcessorMHz")
                m.minimumProcessorMHz = Positive(value, key, Whole<SInt16>(value, key));
            else if (key == "userFullName")
                m.userFullName = Text(value, key);
            else if (key == "userShortName")
                m.userShortName = Text(value, key);
            else if (key == "computerName")
                m.computerName = Text(value, key);
            else if (key == "hostName")
                m.hostName = TextOrData(value, key);
            else if (key == "files")
                Files(value);
            else if (key == "ioRegistry")
                Registry(value);
            else if (key == "displays")
                Displays(value);
            else if (key == "mainDisplay")
                m.mainDisplay = Whole<UInt32>(value, key).value_or(0);
            else if (key == "renderers")
                Renderers(value);
            else if (key == "systemFont")
                Font(value);
            else if (key == "ioKitClasses")
                Classes(value);
            else
                Unknown(value, key);
            SingleOrigin(key, value);
        }
    }

  private:
    // The origin of a top-level key that states one fact: its line.
    void SingleOrigin(const std::string& key, const Value& value) {
        static const std::pair<const char*, SingleFact> kSingles[] = {
            {"pageSize", SingleFact::PageSize},
            {"freePages", SingleFact::FreePages},
            {"mpProcessors", SingleFact::MPProcessors},
            {"currentProcessorMHz", SingleFact::CurrentProcessorMHz},
            {"maximumProcessorMHz", SingleFact::MaximumProcessorMHz},
            {"minimumProcessorMHz", SingleFact::MinimumProcessorMHz},
            {"userFullName", SingleFact::UserFullName},
            {"userShortName", SingleFact::UserShortName},
            {"computerName", SingleFact::ComputerName},
            {"hostName", SingleFact::HostName},
            {"systemFont", SingleFact::SystemFont},
        };
        for (const auto& [name, fact] : kSingles)
            if (key == name) result.machine.origins.Of(fact) = AtLine(value.line);
    }
    bool failed() const { return result.error.has_value(); }
    void Error(const Value& at, std::string message) {
        if (!failed()) result.error = SourceWarning{at.line, std::move(message)};
    }
    void Unknown(const Value& at, const std::string& key) {
        result.warnings.push_back({at.line, "unknown key " + Quoted(key) + " ignored"});
    }
    // A count, clock or size of 0 or less is no answer: left out, so its query fails, with a
    // warning on its line.
    template <typename T>
    std::optional<T> Positive(const Value& at, const std::string& key, std::optional<T> value) {
        if (!value || *value > 0) return value;
        result.warnings.push_back({at.line, "\"" + key + "\" is " + std::to_string(*value) +
                                                ", not a count, clock or size; left out"});
        return std::nullopt;
    }

    // A whole number of type T, given as a JSON integer within T's range.
    template <typename T>
    std::optional<T> Whole(const Value& v, const std::string& what) {
        auto number = WholeIn(v, int64_t(std::numeric_limits<T>::min()),
                              int64_t(std::numeric_limits<T>::max()));
        if (!number) {
            Error(v, Quoted(what) + " must be a whole number from " +
                         std::to_string(std::numeric_limits<T>::min()) + " to " +
                         std::to_string(std::numeric_limits<T>::max()));
            return std::nullopt;
        }
        return T(*number);
    }
    static std::optional<int64_t> WholeIn(const Value& v, int64_t least, int64_t most) {
        if (v.kind() == Value::Kind::Signed && v.signedNumber() >= least && v.signedNumber() <= most)
            return v.signedNumber();
        if (v.kind() == Value::Kind::Unsigned && most >= 0 && v.unsignedNumber() <= uint64_t(most))
            return int64_t(v.unsignedNumber());
        return std::nullopt;
    }
    // A 32-bit word given signed or unsigned: -2147483648 to 4294967295, kept as its bits.
    std::optional<SInt32> Word(const Value& v, const std::string& what) {
        auto number =
            WholeIn(v, std::numeric_limits<SInt32>::min(), std::numeric_limits<UInt32>::max());
        if (!number) {
            Error(v, Quoted(what) + " must be a whole number from -2147483648 to 4294967295");
            return std::nullopt;
        }
        return SInt32(UInt32(uint64_t(*number) & 0xFFFFFFFFu));
    }
    std::optional<bool> Flag(const Value& v, const std::string& what) {
        if (v.kind() != Value::Kind::Boolean) {
            Error(v, Quoted(what) + " must be true or false");
            return std::nullopt;
        }
        return v.boolean();
    }
    std::optional<std::string> Text(const Value& v, const std::string& what) {
        if (v.kind() != Value::Kind::String) {
            Error(v, Quoted(what) + " must be a string");
            return std::nullopt;
        }
        return std::string(v.text());
    }
    // A data value, {"data": "<hex>"}: its bytes. Absent, without an error, when v is no data
    // value.
    std::optional<std::string> Data(const Value& v, const std::string& what) {
        if (v.kind() != Value::Kind::Object || v.members().size() != 1 || v.members()[0].first != "data")
            return std::nullopt;
        const Value& hex = v.members()[0].second;
        auto bytes =
            hex.kind() == Value::Kind::String ? codecs::BytesOfHex(hex.text()) : std::nullopt;
        if (!bytes)
            Error(hex, Quoted(what) + ": data must be an even number of hexadecimal digits");
        return bytes;
    }
    std::optional<std::string> TextOrData(const Value& v, const std::string& what) {
        if (v.kind() == Value::Kind::String) return std::string(v.text());
        auto bytes = Data(v, what);
        if (!bytes && !failed())
            Error(v, Quoted(what) + " must be a string or {\"data\": \"<hex>\"}");
        return bytes;
    }
    bool Expect(const Value& v, Value::Kind kind, const std::string& what) {
        if (v.kind() == kind) return true;
        Error(v, Quoted(what) + " must be " +
                     (kind == Value::Kind::Object ? "an object" : "an array"));
        return false;
    }

    void Gestalt(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "gestalt")) return;
        for (const auto& [key, answer] : v.members()) {
            if (failed()) return;
            auto selector = Selector(key);
            if (!selector)
                return Error(answer, Quoted(key) +
                                         " is no Gestalt selector: four ASCII characters or 0x "
                                         "and eight hexadecimal digits");
            GestaltAnswer out;
            if (answer.kind() == Value::Kind::Object) {
                for (const auto& [field, part] : answer.members()) {
                    if (field == "response") {
                        auto word = Word(part, key + " response");
                        if (word) out.response = *word;
                    } else if (field == "result") {
                        auto code = Whole<OSErr>(part, key + " result");
                        if (code) out.result = *code;
                    } else {
                        Unknown(part, field);
                    }
                }
            } else {
                auto word = Word(answer, key);
                if (word) out.response = *word;
            }
            if (result.machine.gestalt.count(*selector))
                return Error(answer, Quoted(key) + " names a selector already given");
            if (out.result == noErr && IsSizeSelector(*selector)) {
                // A size or clock answered as 0 (or, for the megahertz ones, below 0).
                bool isUnsigned = IsUnsignedSelector(*selector);
                int64_t size = isUnsigned ? int64_t(UInt32(out.response)) : int64_t(out.response);
                if (!Positive(answer, key, std::optional<int64_t>(size))) continue;
            }
            result.machine.gestalt.emplace(*selector, out);
            result.machine.origins.gestalt[*selector] = AtLine(answer.line);
        }
    }
    static std::optional<OSType> Selector(const std::string& key) {
        if (key.size() == 4) {
            OSType code = 0;
            for (unsigned char c : key) {
                if (c < 0x20 || c > 0x7E) return std::nullopt;
                code = (code << 8) | c;
            }
            return code;
        }
        if (key.size() == 10 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
            auto bytes = codecs::BytesOfHex(key.substr(2));
            if (!bytes) return std::nullopt;
            OSType code = 0;
            for (unsigned char c : *bytes) code = (code << 8) | c;
            return code;
        }
        return std::nullopt;
    }

    void Sysctl(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "sysctl")) return;
        for (const auto& [name, value] : v.members()) {
            auto number = Whole<SInt32>(value, name);
            if (!number) return;
            if (IsProcessorCount(name) && !Positive(value, name, number)) continue;
            result.machine.sysctlIntegers[name] = *number;
            result.machine.origins.sysctl[name] = AtLine(value.line);
        }
    }

    void Files(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "files")) return;
        for (const auto& [path, contents] : v.members()) {
            std::string normal = NormalFilePath(path);
            if (normal.empty())
                return Error(contents, Quoted(path) + " is no absolute path without \"..\"");
            auto bytes = TextOrData(contents, path);
            if (!bytes) return;
            if (!result.machine.files.emplace(normal, std::move(*bytes)).second)
                return Error(contents, Quoted(path) + " names a file already given");
            result.machine.origins.files[normal] = AtLine(contents.line);
        }
    }

    void Registry(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "ioRegistry")) return;
        IORegistryModel& registry = result.machine.ioRegistry;
        for (const auto& [key, value] : v.members()) {
            if (failed()) return;
            if (key == "entries")
                Entries(value);
            else if (key == "masterPortResult")
                registry.masterPortResult = Whole<kern_return_t>(value, key).value_or(0);
            else if (key == "matchingServicesResult")
                registry.matchingServicesResult = Whole<kern_return_t>(value, key).value_or(0);
            else if (key == "propertiesWithoutDictionary")
                registry.propertiesWithoutDictionary = Flag(value, key).value_or(false);
            else
                Unknown(value, key);
        }
    }
    void Entries(const Value& v) {
        if (!Expect(v, Value::Kind::Array, "entries")) return;
        auto& entries = result.machine.ioRegistry.entries;
        entries.reserve(entries.size() + v.items().size());
        const size_t first = entries.size();
        KeyPositions names;
        auto nameAt = [&entries, first](size_t i) { return std::string_view(entries[first + i].name); };
        for (const Value& item : v.items()) {
            if (failed()) return;
            if (!Expect(item, Value::Kind::Object, "an entry")) return;
            IORegistryEntryModel entry;
            // The entry's position in the file, for the path of its keys.
            Origin here = AtLine(item.line);
            here.item = uint32_t(result.machine.ioRegistry.entries.size());
            entry.origin = here;
            bool named = false;
            for (const auto& [key, value] : item.members()) {
                if (failed()) return;
                if (key == "name") {
                    auto name = Text(value, key);
                    if (name) entry.name = *name, named = true;
                } else if (key == "classes") {
                    if (!Expect(value, Value::Kind::Array, key)) return;
                    for (const Value& c : value.items()) {
                        auto name = Text(c, "classes");
                        if (!name) return;
                        entry.classes.push_back(*name);
                    }
                } else if (key == "parent") {
                    entry.parent = Text(value, key).value_or("");
                } else if (key == "parentLookupFails") {
                    entry.parentLookupFails = Flag(value, key).value_or(false);
                } else if (key == "propertiesFail") {
                    entry.propertiesFail = Flag(value, key).value_or(false);
                } else if (key == "properties") {
                    if (!Expect(value, Value::Kind::Object, key)) return;
                    entry.properties.reserve(value.members().size());
                    entry.propertyOrigins.reserve(value.members().size());
                    for (const auto& [name, property] : value.members()) {
                        auto node = Property(property, name);
                        if (!node) return;
                        Origin at = here;
                        at.line = uint32_t(property.line);
                        AddProperty(entry, name, std::move(*node), at);
                    }
                } else {
                    Unknown(value, key);
                }
            }
            if (failed()) return;
            if (!named || entry.name.empty()) return Error(item, "an entry needs a \"name\"");
            if (!names.Insert(entry.name, nameAt))
                return Error(item, "the entry name " + Quoted(entry.name) + " is used twice");
            entries.push_back(std::move(entry));
        }
    }
    // A property value: a string, a whole or real number, true or false, an array, an object (a
    // dictionary), or one of the tagged objects {"data": "<hex>"}, {"date": "<text>"} and
    // {"dictionary": {...}}, the last for a dictionary that would look like a tagged one.
    std::optional<plist::Node> Property(const Value& v, const std::string& what) {
        switch (v.kind()) {
            case Value::Kind::String:
                return PropertyString(std::string(v.text()));
            case Value::Kind::Boolean:
                return PropertyBoolean(v.boolean());
            case Value::Kind::Signed:
                return PropertyInteger(v.signedNumber());
            case Value::Kind::Unsigned:
                // Registry numbers are unsigned 64-bit words; one above the signed range keeps
                // its bits.
                return PropertyInteger(int64_t(v.unsignedNumber()));
            case Value::Kind::Real:
                return PropertyReal(v.real());
            case Value::Kind::Array: {
                plist::Node::Items items;
                items.reserve(v.items().size());
                for (const Value& item : v.items()) {
                    auto child = Property(item, what);
                    if (!child) return std::nullopt;
                    items.push_back(std::move(*child));
                }
                return PropertyArray(std::move(items));
            }
            case Value::Kind::Object: {
                if (v.members().size() == 1) {
                    const auto& [tag, inner] = v.members()[0];
                    if (tag == "data") {
                        auto bytes = Data(v, what);
                        if (!bytes) return std::nullopt;
                        return PropertyData(std::move(*bytes));
                    }
                    if (tag == "date") {
                        auto text = Text(inner, what + " date");
                        if (!text) return std::nullopt;
                        return PropertyDate(std::move(*text));
                    }
                    if (tag == "dictionary") {
                        if (!Expect(inner, Value::Kind::Object, what + " dictionary"))
                            return std::nullopt;
                        return Dictionary(inner, what);
                    }
                }
                return Dictionary(v, what);
            }
            case Value::Kind::Null:
                break;
        }
        Error(v, Quoted(what) + " has no property value (null)");
        return std::nullopt;
    }
    std::optional<plist::Node> Dictionary(const Value& v, const std::string& what) {
        plist::Node::Entries entries;
        entries.reserve(v.members().size());
        for (const auto& [key, member] : v.members()) {
            auto child = Property(member, what + "/" + key);
            if (!child) return std::nullopt;
            entries.emplace_back(key, std::move(*child));
        }
        return PropertyDictionary(std::move(entries));
    }

    void Displays(const Value& v) {
        if (!Expect(v, Value::Kind::Array, "displays")) return;
        for (const Value& item : v.items()) {
            if (!Expect(item, Value::Kind::Object, "a display")) return;
            Display display;
            for (const auto& [key, value] : item.members()) {
                if (key == "id")
                    display.id = Whole<UInt32>(value, key).value_or(0);
                else if (key == "openGLMask")
                    display.openGLMask = Whole<UInt32>(value, key).value_or(0);
                else if (key == "registryEntry")
                    display.registryEntry = Text(value, key).value_or("");
                else
                    Unknown(value, key);
            }
            if (failed()) return;
            result.machine.displays.push_back(std::move(display));
        }
    }

    void VMCounts(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "vmStatistics")) return;
        for (const auto& [key, value] : v.members()) {
            UInt32 VMStatistics::*count = nullptr;
            for (const auto& row : kVMCounts)
                if (key == row.name) count = row.count;
            if (!count) {
                Unknown(value, key);
                continue;
            }
            if (auto number = Whole<UInt32>(value, key))
                result.machine.vmStatistics.*count = *number;
        }
    }

    void FailingCalls(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "failingCalls")) return;
        for (const auto& [call, schedule] : v.members()) {
            if (!Expect(schedule, Value::Kind::Object, "a failing call")) return;
            CallFailure failure;
            for (const auto& [key, value] : schedule.members()) {
                if (key == "successes")
                    failure.successes = Whole<uint32_t>(value, key).value_or(0);
                else if (key == "failures")
                    failure.failures =
                        Whole<uint32_t>(value, key).value_or(CallFailure::kEveryLaterCall);
                else
                    Unknown(value, key);
            }
            result.machine.failingCalls[call] = failure;
        }
    }

    void Renderers(const Value& v) {
        if (!Expect(v, Value::Kind::Array, "renderers")) return;
        for (const Value& item : v.items()) {
            if (!Expect(item, Value::Kind::Object, "a renderer")) return;
            Renderer renderer;
            for (const auto& [key, value] : item.members()) {
                if (key == "displayMask")
                    renderer.displayMask = Whole<UInt32>(value, key).value_or(0);
                else if (key == "contextCreatable")
                    renderer.contextCreatable = Flag(value, key).value_or(true);
                else if (key == "extensions")
                    renderer.extensions = Text(value, key);
                else
                    Unknown(value, key);
            }
            if (failed()) return;
            result.machine.renderers.push_back(std::move(renderer));
        }
    }

    void Font(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "systemFont")) return;
        SystemFont font;
        for (const auto& [key, value] : v.members()) {
            if (key == "family") {
                font.family = Whole<SInt16>(value, key).value_or(0);
            } else if (key == "name") {
                auto text = Text(value, key);
                if (!text) return;
                auto roman = codecs::UTF8ToMacRoman(*text);
                if (!roman || roman->size() > 255)
                    return Error(
                        value,
                        "the system font's name must be at most 255 characters of Mac Roman");
                font.name = *roman;
            } else {
                Unknown(value, key);
            }
        }
        if (!failed()) result.machine.systemFont = font;
    }

    void Classes(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "ioKitClasses")) return;
        for (const auto& [name, chain] : v.members()) {
            if (!Expect(chain, Value::Kind::Array, name)) return;
            std::vector<std::string> classes;
            for (const Value& c : chain.items()) {
                auto text = Text(c, name);
                if (!text) return;
                classes.push_back(*text);
            }
            result.ioKitClasses[name] = std::move(classes);
        }
    }
};

// ---- Writing ---------------------------------------------------------------------------------

using Json = nlohmann::ordered_json;

Json DataValue(std::string_view bytes) { return Json{{"data", codecs::HexOfBytes(bytes)}}; }
Json TextOrDataValue(const std::string& bytes) {
    return codecs::IsUTF8(bytes) ? Json(bytes) : DataValue(bytes);
}


bool LooksTagged(const plist::Node& dict) {
    if (dict.entries().size() != 1) return false;
    const std::string& key = dict.entries()[0].first;
    return key == "data" || key == "date" || key == "dictionary";
}

Json PropertyJson(const plist::Node& node);

// The members as one object, in their order; a key given again takes the later value where the
// key first stood. ordered_json's own insert searches every member written so far, so the members
// are appended to its list directly, a key written before found in a table of its own.
Json MembersJson(const std::vector<std::pair<std::string, plist::Node>>& members) {
    Json object = Json::object();
    auto& list = object.get_ref<Json::object_t&>();
    std::unordered_map<std::string, size_t> at;
    at.reserve(members.size());
    for (const auto& [key, value] : members) {
        auto [where, added] = at.emplace(key, list.size());
        if (added)
            list.emplace_back(key, PropertyJson(value));
        else
            (list.begin() + std::ptrdiff_t(where->second))->second = PropertyJson(value);
    }
    return object;
}

Json PropertyJson(const plist::Node& node) {
    switch (node.kind()) {
        case plist::Node::Kind::String:
            return codecs::IsUTF8(node.text()) ? Json(node.text()) : DataValue(node.text());
        case plist::Node::Kind::Integer:
            return Json(node.integer());
        case plist::Node::Kind::Real:
            // JSON has no infinities or NaN; such a number is written as the largest finite one
            // of its sign, or 0.
            if (std::isnan(node.real())) return Json(0.0);
            if (std::isinf(node.real()))
                return Json(node.real() > 0 ? std::numeric_limits<double>::max()
                                          : std::numeric_limits<double>::lowest());
            return Json(node.real());
        case plist::Node::Kind::Boolean:
            return Json(node.boolean());
        case plist::Node::Kind::Data:
            return DataValue(node.bytes());
        case plist::Node::Kind::Date:
            return Json{{"date", node.text()}};
        case plist::Node::Kind::Array: {
            Json items = Json::array();
            for (const auto& item : node.items()) items.push_back(PropertyJson(item));
            return items;
        }
        case plist::Node::Kind::Dict: {
            Json members = MembersJson(node.entries());
            if (LooksTagged(node)) return Json{{"dictionary", std::move(members)}};
            return members;
        }
    }
    return Json();
}

}  // namespace

std::string SelectorKey(OSType code) {
    std::string key;
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = (code >> shift) & 0xFF;
        if (c < 0x20 || c > 0x7E) {
            char hex[11];
            std::snprintf(hex, sizeof hex, "0x%08X", unsigned(code));
            return hex;
        }
        key += char(c);
    }
    return key;
}

bool LooksLikeMachineFile(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

Imported ReadMachineFile(std::string_view text) {
    Imported result;
    size_t valid = codecs::UTF8Prefix(text);
    if (valid != text.size()) {
        result.error = SourceWarning{LineAt(text, valid), "the file is not UTF-8 text"};
        return result;
    }
    size_t lineEnds = 0;
    char lastRead = 0;
    TreeBuilder builder(text, &lineEnds, &lastRead);
    CountingIterator first{text.data(), &lineEnds, &lastRead};
    CountingIterator last{text.data() + text.size(), &lineEnds, &lastRead};
    bool parsed = nlohmann::json::sax_parse(first, last, &builder);
    if (!parsed || !builder.root) {
        result.error = builder.error.value_or(SourceWarning{lineEnds + 1, "not a JSON document"});
        return result;
    }
    ModelReader reader;
    reader.Read(*builder.root);
    if (reader.result.error) {
        reader.result.warnings.clear();
    } else {
        // A machine file that states sys1..sys3 or sysv states the version exactly.
        for (OSType selector : kVersionSelectors)
            if (reader.result.machine.gestalt.count(selector))
                reader.result.versionOrigin = VersionOrigin::ProductVersion;
    }
    return std::move(reader.result);
}

std::string WriteMachineFile(const Machine& m, const ClassChains& ioKitClasses) {
    Json out = Json::object();
    if (!m.gestalt.empty()) {
        Json gestalt = Json::object();
        for (const auto& [selector, answer] : m.gestalt) {
            // The memory and hertz selectors' callers read them unsigned, so they are written so.
            Json response = IsUnsignedSelector(selector) ? Json(UInt32(answer.response))
                                                         : Json(answer.response);
            if (answer.result == noErr)
                gestalt[SelectorKey(selector)] = response;
            else if (answer.response == 0)
                gestalt[SelectorKey(selector)] = Json{{"result", answer.result}};
            else
                gestalt[SelectorKey(selector)] =
                    Json{{"response", response}, {"result", answer.result}};
        }
        out["gestalt"] = gestalt;
    }
    if (m.pageSize) out["pageSize"] = *m.pageSize;
    if (m.freePages) out["freePages"] = *m.freePages;
    Json counts = Json::object();
    for (const auto& row : kVMCounts)
        if (m.vmStatistics.*row.count) counts[row.name] = m.vmStatistics.*row.count;
    if (!counts.empty()) out["vmStatistics"] = counts;
    if (!m.failingCalls.empty()) {
        Json calls = Json::object();
        for (const auto& [call, failure] : m.failingCalls)
            calls[call] = {{"successes", failure.successes}, {"failures", failure.failures}};
        out["failingCalls"] = calls;
    }
    if (!m.sysctlIntegers.empty()) {
        Json sysctl = Json::object();
        for (const auto& [name, value] : m.sysctlIntegers) sysctl[name] = value;
        out["sysctl"] = sysctl;
    }
    if (m.mpProcessors) out["mpProcessors"] = *m.mpProcessors;
    if (m.currentProcessorMHz) out["currentProcessorMHz"] = *m.currentProcessorMHz;
    if (m.maximumProcessorMHz) out["maximumProcessorMHz"] = *m.maximumProcessorMHz;
    if (m.minimumProcessorMHz) out["minimumProcessorMHz"] = *m.minimumProcessorMHz;
    auto name = [&](const char* key, const std::optional<std::string>& value) {
        if (value) out[key] = *value;
    };
    name("userFullName", m.userFullName);
    name("userShortName", m.userShortName);
    name("computerName", m.computerName);
    if (m.hostName) out["hostName"] = TextOrDataValue(*m.hostName);
    if (!m.files.empty()) {
        Json files = Json::object();
        for (const auto& [path, bytes] : m.files) files[path] = TextOrDataValue(bytes);
        out["files"] = files;
    }
    const IORegistryModel& registry = m.ioRegistry;
    if (!registry.entries.empty() || registry.masterPortResult != KERN_SUCCESS ||
        registry.matchingServicesResult != KERN_SUCCESS || registry.propertiesWithoutDictionary) {
        Json io = Json::object();
        if (registry.propertiesWithoutDictionary) io["propertiesWithoutDictionary"] = true;
        if (registry.masterPortResult != KERN_SUCCESS)
            io["masterPortResult"] = registry.masterPortResult;
        if (registry.matchingServicesResult != KERN_SUCCESS)
            io["matchingServicesResult"] = registry.matchingServicesResult;
        Json entries = Json::array();
        for (const auto& entry : registry.entries) {
            Json e = Json::object();
            e["name"] = entry.name;
            e["classes"] = entry.classes;
            if (!entry.parent.empty()) e["parent"] = entry.parent;
            if (entry.parentLookupFails) e["parentLookupFails"] = true;
            if (entry.propertiesFail) e["propertiesFail"] = true;
            e["properties"] = MembersJson(entry.properties);
            entries.push_back(std::move(e));
        }
        io["entries"] = entries;
        out["ioRegistry"] = io;
    }
    if (!m.displays.empty()) {
        Json displays = Json::array();
        for (const auto& d : m.displays)
            displays.push_back(Json{
                {"id", d.id}, {"openGLMask", d.openGLMask}, {"registryEntry", d.registryEntry}});
        out["displays"] = displays;
    }
    if (m.mainDisplay != 0) out["mainDisplay"] = m.mainDisplay;
    if (!m.renderers.empty()) {
        Json renderers = Json::array();
        for (const auto& r : m.renderers) {
            Json row{{"displayMask", r.displayMask}, {"contextCreatable", r.contextCreatable}};
            if (r.extensions) row["extensions"] = *r.extensions;
            renderers.push_back(row);
        }
        out["renderers"] = renderers;
    }
    if (m.systemFont)
        out["systemFont"] = Json{{"family", m.systemFont->family},
                                 {"name", codecs::MacRomanToUTF8(m.systemFont->name)}};
    if (!ioKitClasses.empty()) {
        Json classes = Json::object();
        for (const auto& [name, chain] : ioKitClasses) classes[name] = chain;
        out["ioKitClasses"] = classes;
    }
    // Every string above is UTF-8 but for the names, which the model promises as UTF-8; a name
    // that breaks the promise is written with its bad bytes replaced, never thrown on.
    return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace macos::described
