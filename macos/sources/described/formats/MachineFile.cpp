// The machine file is parsed into the JSON tree of JsonTree.h, which keeps each key's line, so
// repeated key and at nesting deeper than kMachineFileDepth. Writing goes through nlohmann's ordered
// objects, so keys come out in the order the model lists its facts.
#include "macos/sources/described/formats/MachineFile.h"

#include "macos/sources/described/facts/PlatformEntry.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "codecs/HexBytes.h"
#include "codecs/MacRoman.h"
#include "codecs/Utf8.h"
#include "macos/sources/described/facts/PlatformEntry.h"
#include "macos/sources/described/formats/JsonTree.h"
#include "macos/sources/described/formats/KeyPositions.h"
#include "macos/sources/described/formats/TextLines.h"
#include "macos/sources/described/facts/VersionFacts.h"

namespace macos::described {
namespace {

// The counts of the host's virtual-memory statistics besides the free pages, by their names in a
// machine file, one row each.
struct VMCount {
    // The JSON key, compared exactly with the file's key and written back unchanged.
    const char* name;
    // A pointer to the member of VMStatistics that holds this count, so one row serves both
    // reading and writing.
    UInt32 VMStatistics::*count;
};
// VMCounts looks keys up here and WriteMachineFile walks the same rows, so a count added as a row
// is read and written without further code. The order of the rows is the order in which the counts
// are written.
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

// Keys and names that come from the file go into messages through here, so that a very long one is
// shown only as an excerpt.
std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

using Value = JsonValue;

// ---- Reading the model out of the tree --------------------------------------------------------

// The same rule the file services use to key stated files: components joined by single "/",
// "." left out; empty for a path that is not absolute, holds a NUL or climbs with "..".
std::string NormalFilePath(std::string_view path) {
    // The empty string is the one sign of refusal, so Files has only to test for empty.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos) return {};
    // "/a//./b/" becomes "/a/b": each component kept brings its own leading "/", which is why no
    // trailing one can remain. "/" alone has no component and so gives the empty string, as a
    // refused path does.
    std::string normal;
    size_t start = 1;
    // start may equal the size, after a trailing "/" or for "/" alone; substr then gives an empty
    // component, which is left out.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (component == "..") return {};
        if (!component.empty() && component != ".") {
            normal += '/';
            normal += component;
        }
        // After the last component this is one past the size, which ends the loop.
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
// Gestalt asks this to choose how a stored response is widened, and WriteMachineFile to choose how
// it is printed. Both have to agree, or a size above 2147483647 would be read as negative or
// written as such.
bool IsUnsignedSelector(OSType selector) {
    for (OSType s : kUnsignedSelectors)
        if (s == selector) return true;
    return false;
}
// The selectors whose answer of 0 is refused: the unsigned ones and the megahertz ones together.
// For any other selector 0 is an ordinary answer.
bool IsSizeSelector(OSType selector) {
    for (OSType s : kMegahertzSelectors)
        if (s == selector) return true;
    return IsUnsignedSelector(selector);
}
// The sysctl names that count processors.
bool IsProcessorCount(const std::string& name) {
    // Sysctl leaves these out when they are 0 or less; other names may hold any 32-bit signed
    // number.
    return name == "hw.ncpu" || name == "hw.physicalcpu" || name == "hw.logicalcpu";
}

// Walks the tree once and fills `result`. The first error is kept and ends the reading: a helper
// that fails records it and gives an absent value or false, and the loops test failed() before
// they go on. Warnings do not stop anything. One reader serves one file, since nothing here is
// reset.
class ModelReader {
  public:
    // Filled as the keys are met, so after an error it can hold part of a machine; a caller must
    // look at `error` before using the rest.
    Imported result;

    // Hands each top-level value to the method for its key. The keys handled here have to match
    // the list in IsMachineFileKey, and a key that states a single fact also needs its row in
    // SingleOrigin.
    void Read(const Value& root) {
        if (root.kind() != Value::Kind::Object)
            return Error(root, "a machine file is one JSON object");
        Machine& m = result.machine;
        // The members come in file order, and no key comes twice because ParseJsonTree stops at a
        // repeated one. An assignment below therefore never replaces an earlier value.
        for (const auto& [key, value] : root.members()) {
            // The value before this one may have failed; stopping here keeps later values from
            // being read into a machine that will be refused.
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
            // Called for every key, whatever branch took it; a key without a row in the table
            // there changes nothing.
            SingleOrigin(key, value);
        }
    }

  private:
    // The origin of a top-level key that states one fact: its line.
    void SingleOrigin(const std::string& key, const Value& value) {
        // Keys whose value holds many facts, such as "gestalt" or "files", have no row, as their
        // own methods record an origin for each member.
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
    // An error is the only state that stops the reader; warnings are not counted.
    bool failed() const { return result.error.has_value(); }
    // Later errors are dropped, so the message names the first thing wrong in the file. This also
    // lets a caller report a general error after a helper may have reported a more exact one.
    void Error(const Value& at, std::string message) {
        if (!failed()) result.error = SourceWarning{at.line, std::move(message)};
    }
    // An unknown key is not an error, so a file with extra keys still gives its machine.
    void Unknown(const Value& at, const std::string& key) {
        result.warnings.push_back({at.line, "unknown key " + Quoted(key) + " ignored"});
    }
    // A count, clock or size of 0 or less is no answer: left out, so its query fails, with a
    // warning on its line.
    template <typename T>
    std::optional<T> Positive(const Value& at, const std::string& key, std::optional<T> value) {
        // An absent value passes straight through: Whole has then recorded an error, and a warning
        // on top would say the same thing twice. For an unsigned T only 0 can fail this test, for
        // a signed one also the negatives.
        if (!value || *value > 0) return value;
        result.warnings.push_back({at.line, "\"" + key + "\" is " + std::to_string(*value) +
                                                ", not a count, clock or size; left out"});
        // The caller stores or skips this like a value never given; no error is set, so reading
        // goes on.
        return std::nullopt;
    }

    // A whole number of type T, given as a JSON integer within T's range.
    template <typename T>
    std::optional<T> Whole(const Value& v, const std::string& what) {
        // Both limits of T must fit in int64_t, which holds for the 16-bit and 32-bit types used
        // here but would not for an unsigned 64-bit one.
        auto number = WholeIn(v, int64_t(std::numeric_limits<T>::min()),
                              int64_t(std::numeric_limits<T>::max()));
        // The range in the message is T's own: for SInt16 it reads from -32768 to 32767.
        if (!number) {
            Error(v, Quoted(what) + " must be a whole number from " +
                         std::to_string(std::numeric_limits<T>::min()) + " to " +
                         std::to_string(std::numeric_limits<T>::max()));
            return std::nullopt;
        }
        // Loses nothing, since WholeIn has already kept the number within T's range.
        return T(*number);
    }
    // nlohmann reports a whole number without a minus sign as unsigned and one with it as signed,
    // so both kinds are tried. A real is refused even when it is whole: 4 is taken, 4.0 is not.
    static std::optional<int64_t> WholeIn(const Value& v, int64_t least, int64_t most) {
        if (v.kind() == Value::Kind::Signed && v.signedNumber() >= least && v.signedNumber() <= most)
            return v.signedNumber();
        // The test on `most` comes before the cast because a negative limit would turn into a huge
        // unsigned one and let every number in. Past this test the number is at most INT64_MAX, so
        // the cast back is exact.
        if (v.kind() == Value::Kind::Unsigned && most >= 0 && v.unsignedNumber() <= uint64_t(most))
            return int64_t(v.unsignedNumber());
        return std::nullopt;
    }
    // A 32-bit word given signed or unsigned: -2147483648 to 4294967295, kept as its bits.
    std::optional<SInt32> Word(const Value& v, const std::string& what) {
        // Gestalt responses are signed in the model, but people write them either way, so the
        // range runs from the lowest signed word to the highest unsigned one.
        auto number =
            WholeIn(v, std::numeric_limits<SInt32>::min(), std::numeric_limits<UInt32>::max());
        if (!number) {
            Error(v, Quoted(what) + " must be a whole number from -2147483648 to 4294967295");
            return std::nullopt;
        }
        // Going through the low 32 bits makes both spellings of a word equal: 4294967295 and -1
        // both have the bits 0xFFFFFFFF and are both stored as -1.
        return SInt32(UInt32(uint64_t(*number) & 0xFFFFFFFFu));
    }
    // Only JSON's own true and false are taken; 0, 1 and "true" are errors.
    std::optional<bool> Flag(const Value& v, const std::string& what) {
        if (v.kind() != Value::Kind::Boolean) {
            Error(v, Quoted(what) + " must be true or false");
            return std::nullopt;
        }
        return v.boolean();
    }
    // Gives a copy, because text() is a view into the tree and the tree does not outlive
    // ReadMachineFile.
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
        // An object with a second member is no data value, even if one of its keys is "data".
        // Since absence can mean this or bad digits, a caller that has not checked the shape
        // itself must ask failed() to tell them apart.
        if (v.kind() != Value::Kind::Object || v.members().size() != 1 || v.members()[0].first != "data")
            return std::nullopt;
        // The error below is put on this inner value's line, which can differ from the line of the
        // object around it.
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
        // Bad digits have been reported by Data already; this message is for a value of some other
        // shape, such as a number or an array.
        if (!bytes && !failed())
            Error(v, Quoted(what) + " must be a string or {\"data\": \"<hex>\"}");
        return bytes;
    }
    // Callers ask only for Object or Array, and the message relies on that: any kind but Object is
    // called an array.
    bool Expect(const Value& v, Value::Kind kind, const std::string& what) {
        if (v.kind() == kind) return true;
        Error(v, Quoted(what) + " must be " +
                     (kind == Value::Kind::Object ? "an object" : "an array"));
        return false;
    }

    // An answer is either a plain number, which is the response, or an object with "response",
    // "result" or both. {"result": -5551} thus states a failing selector without a response.
    void Gestalt(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "gestalt")) return;
        for (const auto& [key, answer] : v.members()) {
            if (failed()) return;
            auto selector = Selector(key);
            if (!selector)
                return Error(answer, Quoted(key) +
                                         " is no Gestalt selector: four ASCII characters or 0x "
                                         "and eight hexadecimal digits");
            // Fields the file does not give keep the defaults of GestaltAnswer.
            GestaltAnswer out;
            if (answer.kind() == Value::Kind::Object) {
                for (const auto& [field, part] : answer.members()) {
                    if (field == "response") {
                        // The field is added to the selector's name, so a message tells which of
                        // an answer's two numbers is wrong.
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
            // The parser compares keys as text, so it cannot see that "ram " and "0x72616D20" are
            // the same selector. Only the codes show it.
            if (result.machine.gestalt.count(*selector))
                return Error(answer, Quoted(key) + " names a selector already given");
            // An answer that carries an error result is kept even when its response is 0, as there
            // the response is not a size.
            if (out.result == noErr && IsSizeSelector(*selector)) {
                // A size or clock answered as 0 (or, for the megahertz ones, below 0).
                bool isUnsigned = IsUnsignedSelector(*selector);
                // The response is held signed, so a memory size of 2147483648 is stored as
                // -2147483648. Widened through UInt32 it is positive again and passes; a megahertz
                // figure is widened as signed, so one below 0 fails.
                int64_t size = isUnsigned ? int64_t(UInt32(out.response)) : int64_t(out.response);
                // Called for its test and its warning only: the value it gives back is not used,
                // and a selector left out here gets no origin either.
                if (!Positive(answer, key, std::optional<int64_t>(size))) continue;
            }
            result.machine.gestalt.emplace(*selector, out);
            result.machine.origins.gestalt[*selector] = AtLine(answer.line);
        }
    }
    // Takes both forms that SelectorKey writes. Their lengths, 4 and 10, differ, so no key can be
    // read both ways.
    static std::optional<OSType> Selector(const std::string& key) {
        if (key.size() == 4) {
            OSType code = 0;
            for (unsigned char c : key) {
                // Control characters and bytes from 0x7F up have to be given in the hexadecimal
                // form. SelectorKey uses the same bounds, so what it writes as characters is
                // accepted here.
                if (c < 0x20 || c > 0x7E) return std::nullopt;
                // The first character ends up in the highest byte: "ramm" gives 0x72616D6D.
                code = (code << 8) | c;
            }
            return code;
        }
        if (key.size() == 10 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X')) {
            // Eight digits give four bytes, in the order written.
            auto bytes = codecs::BytesOfHex(key.substr(2));
            if (!bytes) return std::nullopt;
            OSType code = 0;
            // The bytes are taken as unsigned char because one of 0x80 or more would be
            // sign-extended where char is signed, and would overwrite the bytes already shifted
            // in.
            for (unsigned char c : *bytes) code = (code << 8) | c;
            return code;
        }
        return std::nullopt;
    }

    void Sysctl(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "sysctl")) return;
        for (const auto& [name, value] : v.members()) {
            auto number = Whole<SInt32>(value, name);
            // Whole has recorded the error, on the line of this name.
            if (!number) return;
            // A processor count of 0 is passed over with its warning and the names after it are
            // still read.
            if (IsProcessorCount(name) && !Positive(value, name, number)) continue;
            result.machine.sysctlIntegers[name] = *number;
            result.machine.origins.sysctl[name] = AtLine(value.line);
        }
    }

    void Files(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "files")) return;
        for (const auto& [path, contents] : v.members()) {
            // The file is stored under its normal path, while messages quote the path as the
            // person wrote it.
            std::string normal = NormalFilePath(path);
            if (normal.empty())
                return Error(contents, Quoted(path) + " is no absolute path without \"..\"");
            auto bytes = TextOrData(contents, path);
            if (!bytes) return;
            // Two different keys can name one file: "/a/b" and "/a/./b" have the same normal path.
            // The second is an error and not a silent replacement.
            if (!result.machine.files.emplace(normal, std::move(*bytes)).second)
                return Error(contents, Quoted(path) + " names a file already given");
            result.machine.origins.files[normal] = AtLine(contents.line);
        }
    }

    // The fallbacks given to value_or are used only once an error is set, as a key that is absent
    // never comes to this loop.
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
    // Reads the entries in file order. An entry is checked as a whole after its members, since
    // JSON sets no order among them, and is added only once it has passed.
    void Entries(const Value& v) {
        if (!Expect(v, Value::Kind::Array, "entries")) return;
        auto& entries = result.machine.ioRegistry.entries;
        entries.reserve(entries.size() + v.items().size());
        // Positions in `names` count from 0, so this offset turns them into positions in the
        // registry's list.
        const size_t first = entries.size();
        KeyPositions names;
        // Looks the name up in the list at each call and by position, so it stays right when the
        // vector moves its elements. It sees only entries already added.
        auto nameAt = [&entries, first](size_t i) { return std::string_view(entries[first + i].name); };
        for (const Value& item : v.items()) {
            if (failed()) return;
            if (!Expect(item, Value::Kind::Object, "an entry")) return;
            IORegistryEntryModel entry;
            // The entry's position in the file, for the path of its keys.
            Origin here = AtLine(item.line);
            // The position this entry is about to take. It holds because every earlier entry was
            // either added or ended the reading.
            here.item = uint32_t(result.machine.ioRegistry.entries.size());
            entry.origin = here;
            // Set only by a "name" that is a string.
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
                    // An entry that names no parent keeps an empty string. The name is not looked
                    // up here, so a parent may stand later in the file than its children.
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
                        // A property's origin is its entry's, position included, with the line
                        // replaced by the property's own.
                        Origin at = here;
                        at.line = uint32_t(property.line);
                        AddProperty(entry, name, std::move(*node), at);
                    }
                } else {
                    Unknown(value, key);
                }
            }
            // The loop tests for an error only before each member, so one from the last member is
            // caught here. What follows needs the complete entry, whatever order its keys came in.
            if (failed()) return;
            // The platform's model as a person writes it, text, stored as the registry holds it:
            // data ending in a NUL, as the sysctl reader's platform entry holds hw.model. Its
            // serial and UUID are strings in the registry, as written.
            if (IsPlatform(entry))
                for (auto& [name, node] : entry.properties)
                    if (name == "model" && node.kind() == plist::Node::Kind::String)
                        node = PropertyData(std::string(node.text()) + std::string(1, '\0'));
            if (!named || entry.name.empty()) return Error(item, "an entry needs a \"name\"");
            // This has to come just before push_back: KeyPositions takes a new name as that of the
            // next member stored, and reads it back through nameAt. A step between the two that
            // skipped the entry would shift every later position.
            if (!names.Insert(entry.name, nameAt))
                return Error(item, "the entry name " + Quoted(entry.name) + " is used twice");
            entries.push_back(std::move(entry));
        }
    }
    // A property value: a string, a whole or real number, true or false, an array, an object (a
    // dictionary), or one of the tagged objects {"data": "<hex>"}, {"date": "<text>"} and
    // {"dictionary": {...}}, the last for a dictionary that would look like a tagged one.
    std::optional<plist::Node> Property(const Value& v, const std::string& what) {
        // Calls itself for arrays and, through Dictionary, for objects. The depth is bounded
        // because the parser has refused text nested deeper than kMachineFileDepth. An absent
        // result always comes with an error set.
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
                    // Items have no names of their own, so an error in one is reported under the
                    // array's name.
                    auto child = Property(item, what);
                    if (!child) return std::nullopt;
                    items.push_back(std::move(*child));
                }
                return PropertyArray(std::move(items));
            }
            case Value::Kind::Object: {
                // Only an object of exactly one member can be tagged; {"data": "00", "size": 1} is
                // an ordinary dictionary with two keys.
                if (v.members().size() == 1) {
                    const auto& [tag, inner] = v.members()[0];
                    if (tag == "data") {
                        // Takes v and not inner, because Data checks the wrapping object itself.
                        // With the tag already matched, an absent result can only mean bad digits.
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
                        // The inner object is read without looking for a tag: {"dictionary":
                        // {"data": "x"}} is a dictionary whose key "data" holds the string "x".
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
    // Keeps the members in file order. One bad member refuses the whole dictionary.
    std::optional<plist::Node> Dictionary(const Value& v, const std::string& what) {
        plist::Node::Entries entries;
        entries.reserve(v.members().size());
        for (const auto& [key, member] : v.members()) {
            // The name grows into a path, so a null deep in a property is reported as, say,
            // "outer/inner".
            auto child = Property(member, what + "/" + key);
            if (!child) return std::nullopt;
            entries.emplace_back(key, std::move(*child));
        }
        return PropertyDictionary(std::move(entries));
    }

    void Displays(const Value& v) {
        if (!Expect(v, Value::Kind::Array, "displays")) return;
        for (const Value& item : v.items()) {
            // Returning is enough: Expect has set the error and Read stops before its next key.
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
            // A 0 or an empty string put in place of a bad value above never reaches the model,
            // because the display is dropped here.
            if (failed()) return;
            result.machine.displays.push_back(std::move(display));
        }
    }

    void VMCounts(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "vmStatistics")) return;
        for (const auto& [key, value] : v.members()) {
            // Stays null when no row has this name, which marks the key as unknown.
            UInt32 VMStatistics::*count = nullptr;
            for (const auto& row : kVMCounts)
                if (key == row.name) count = row.count;
            if (!count) {
                Unknown(value, key);
                continue;
            }
            // Stores through the row's member pointer. A bad number leaves the count as it was and
            // sets the error, which Read sees.
            if (auto number = Whole<UInt32>(value, key))
                result.machine.vmStatistics.*count = *number;
        }
    }

    // The call's name is taken as written and checked against no list, so a misspelt call draws
    // neither an error nor a warning.
    void FailingCalls(const Value& v) {
        if (!Expect(v, Value::Kind::Object, "failingCalls")) return;
        for (const auto& [call, schedule] : v.members()) {
            if (!Expect(schedule, Value::Kind::Object, "a failing call")) return;
            // A schedule may give either number or neither; what is left out keeps the default of
            // CallFailure.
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

    // "extensions" stays absent when it is not given, which is distinct from an empty string;
    // WriteMachineFile keeps that difference.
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
        // Built apart and stored at the end, so a font with a bad value is never set in the
        // machine.
        SystemFont font;
        for (const auto& [key, value] : v.members()) {
            if (key == "family") {
                font.family = Whole<SInt16>(value, key).value_or(0);
            } else if (key == "name") {
                auto text = Text(value, key);
                if (!text) return;
                // The length is tested after the conversion because the limit counts Mac Roman
                // characters, one byte each, where UTF-8 may use two or more. A character Mac
                // Roman lacks gives the same error.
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
        // A bad family has set the error without leaving the loop, so it has to be tested for
        // here.
        if (!failed()) result.machine.systemFont = font;
    }

    // An empty array is accepted and gives a class with an empty chain.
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
            // Kept beside the machine in the result and not within it, which is why
            // WriteMachineFile takes the chains as an argument of their own.
            result.ioKitClasses[name] = std::move(classes);
        }
    }
};

// ---- Writing ---------------------------------------------------------------------------------

using Json = nlohmann::ordered_json;

// The outer braces hold one pair whose first part is a string, which nlohmann makes into an object
// with one member and not into an array.
Json DataValue(std::string_view bytes) { return Json{{"data", codecs::HexOfBytes(bytes)}}; }
Json TextOrDataValue(const std::string& bytes) {
    // Bytes that are not UTF-8 cannot stand in JSON text, so they are written in hexadecimal.
    // TextOrData reads both forms back to the same bytes.
    return codecs::IsUTF8(bytes) ? Json(bytes) : DataValue(bytes);
}


// The tags here must be those Property looks for. One missing here would let a dictionary with
// that single key be written bare and read back as something else.
bool LooksTagged(const plist::Node& dict) {
    if (dict.entries().size() != 1) return false;
    const std::string& key = dict.entries()[0].first;
    return key == "data" || key == "date" || key == "dictionary";
}

// Declared ahead because MembersJson and PropertyJson call each other for nested dictionaries.
Json PropertyJson(const plist::Node& node);

// The members as one object, in their order; a key given again takes the later value where the
// key first stood. ordered_json's own insert searches every member written so far, so the members
// are appended to its list directly, a key written before found in a table of its own.
Json MembersJson(const std::vector<std::pair<std::string, plist::Node>>& members) {
    Json object = Json::object();
    // In ordered_json the object type is a vector of pairs, so it can be appended to directly;
    // that skips the check for repeated keys, which the table below makes instead.
    auto& list = object.get_ref<Json::object_t&>();
    // Holds positions and not pointers, since the list moves its elements as it grows.
    std::unordered_map<std::string, size_t> at;
    at.reserve(members.size());
    for (const auto& [key, value] : members) {
        // The size before the append is the position a new key will take; for a key seen before,
        // emplace changes nothing and gives the first position. Keys a, b, a with 1, 2, 3 come out
        // as a: 3, b: 2.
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
            // A string that is not UTF-8 takes the data form, and Property will then read it as
            // data and not as a string.
            return codecs::IsUTF8(node.text()) ? Json(node.text()) : DataValue(node.text());
        case plist::Node::Kind::Integer:
            // Written signed, so a 64-bit word above the signed range appears negative:
            // 18446744073709551615 is held and written as -1, and reading -1 gives the same bits
            // again.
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
            // Without the wrapper a dictionary such as {"date": "x"} would be read back as a date.
            // Larger dictionaries cannot be mistaken and stay as they are.
            if (LooksTagged(node)) return Json{{"dictionary", std::move(members)}};
            return members;
        }
    }
    return Json();
}

}  // namespace

// The reverse of ModelReader::Selector. 0x72616D20 gives "ram ", trailing blank included, and 1
// gives "0x00000001".
std::string SelectorKey(OSType code) {
    std::string key;
    // Starts at the highest byte, which is the first character.
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = (code >> shift) & 0xFF;
        if (c < 0x20 || c > 0x7E) {
            // Room for "0x", eight digits and the closing NUL.
            char hex[11];
            std::snprintf(hex, sizeof hex, "0x%08X", unsigned(code));
            // One byte that cannot be printed puts the whole code into hexadecimal; the characters
            // gathered before it are dropped.
            return hex;
        }
        key += char(c);
    }
    return key;
}

// A key that Read handles but this list lacks would still be read, but a file holding only such
// keys would not be recognised as a machine file.
bool IsMachineFileKey(std::string_view key) {
    // The top-level keys ModelReader::Read reads, one row each.
    static constexpr std::string_view kKeys[] = {
        "gestalt", "pageSize", "freePages", "vmStatistics", "failingCalls", "sysctl",
        "mpProcessors", "currentProcessorMHz", "maximumProcessorMHz", "minimumProcessorMHz",
        "userFullName", "userShortName", "computerName", "hostName", "files", "ioRegistry",
        "displays", "mainDisplay", "renderers", "systemFont", "ioKitClasses"};
    for (std::string_view known : kKeys)
        if (key == known) return true;
    return false;
}

bool LooksLikeMachineFile(std::string_view text) {
    // As far as a folder's search shows a file; an object of no key yet ("{}", or one cut
    // short) is one the reader says more of.
    JsonObjectStart start = LookAtJsonObject(text, 64 * 1024);
    if (!start.object) return false;
    if (start.keys.empty()) return true;
    // One known key is enough, so a file that also has unknown keys goes to the reader, which
    // warns of them. The keys are compared as written in the file, escapes included.
    for (std::string_view key : start.keys)
        if (IsMachineFileKey(key)) return true;
    return false;
}

// Checks the encoding, parses the text into a tree and lets ModelReader turn that into the
// machine. Each step runs only if the one before it succeeded, so at most one error comes back.
Imported ReadMachineFile(std::string_view text) {
    Imported result;
    size_t valid = codecs::UTF8Prefix(text);
    // Done before parsing so that a bad byte is reported plainly with its line, and so that every
    // string in the tree is known to be UTF-8.
    if (valid != text.size()) {
        result.error = SourceWarning{LineAt(text, valid), "the file is not UTF-8 text"};
        return result;
    }
    // In order: the depth limit, the limit on values, lines taken from the keys, and no part of a
    // broken file kept. A file with a syntax error therefore gives no facts at all.
    JsonTree tree = ParseJsonTree(text, {kMachineFileDepth, kMachineFileValues, true, false});
    if (tree.error) {
        result.error = std::move(tree.error);
        return result;
    }
    ModelReader reader;
    // The root is present whenever the tree has no error, as ParseJsonTree sets an error if it has
    // none.
    reader.Read(*tree.root);
    if (reader.result.error) {
        // Warnings gathered before the error describe a machine that is being refused, so only the
        // error is reported.
        reader.result.warnings.clear();
    } else {
        // A machine file that states sys1..sys3 or sysv states the version exactly.
        for (OSType selector : kVersionSelectors)
            if (reader.result.machine.gestalt.count(selector))
                reader.result.versionOrigin = VersionOrigin::ProductVersion;
    }
    // A member of a local object is not moved by a plain return, so without std::move the whole
    // machine would be copied.
    return std::move(reader.result);
}

// Writes only the facts the machine states; one that is absent or at its default is mostly left
// out, and an empty machine gives "{}". The values take the forms ModelReader accepts, so that the
// text can be read again.
std::string WriteMachineFile(const Machine& m, const ClassChains& ioKitClasses) {
    Json out = Json::object();
    if (!m.gestalt.empty()) {
        Json gestalt = Json::object();
        for (const auto& [selector, answer] : m.gestalt) {
            // The memory and hertz selectors' callers read them unsigned, so they are written so.
            Json response = IsUnsignedSelector(selector) ? Json(UInt32(answer.response))
                                                         : Json(answer.response);
            // The shortest form that keeps the answer: a plain number when it succeeded, the
            // result alone when it failed with response 0, else both.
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
    // Tests whether the fact is stated, not whether it is nonzero: a freePages of 0 is written.
    if (m.pageSize) out["pageSize"] = *m.pageSize;
    if (m.freePages) out["freePages"] = *m.freePages;
    // These counts are plain numbers with no mark for "not stated", so one of 0 is left out.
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
    // For names that are written as text. The host name has its own line below because the model
    // may hold it as bytes that are not UTF-8.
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
    // The registry is written when anything in it differs from the default, so a failing master
    // port is kept even if there are no entries.
    if (!registry.entries.empty() || registry.masterPortResult != KERN_SUCCESS ||
        registry.matchingServicesResult != KERN_SUCCESS || registry.propertiesWithoutDictionary) {
        Json io = Json::object();
        if (registry.propertiesWithoutDictionary) io["propertiesWithoutDictionary"] = true;
        if (registry.masterPortResult != KERN_SUCCESS)
            io["masterPortResult"] = registry.masterPortResult;
        if (registry.matchingServicesResult != KERN_SUCCESS)
            io["matchingServicesResult"] = registry.matchingServicesResult;
        // Entries keep the model's order, and the array is written even when it is empty.
        Json entries = Json::array();
        for (const auto& entry : registry.entries) {
            Json e = Json::object();
            e["name"] = entry.name;
            // Written for every entry, even with no classes; the fields after it appear only where
            // they say something.
            e["classes"] = entry.classes;
            if (!entry.parent.empty()) e["parent"] = entry.parent;
            if (entry.parentLookupFails) e["parentLookupFails"] = true;
            if (entry.propertiesFail) e["propertiesFail"] = true;
            // A platform "model" that was typed as text was turned into data with a closing NUL by
            // Entries, so it is written here in the data form and not as the person typed it.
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
    // 0 stands for no main display stated, the value Read also falls back to.
    if (m.mainDisplay != 0) out["mainDisplay"] = m.mainDisplay;
    if (!m.renderers.empty()) {
        Json renderers = Json::array();
        for (const auto& r : m.renderers) {
            Json row{{"displayMask", r.displayMask}, {"contextCreatable", r.contextCreatable}};
            // An empty string is written and an absent one is not, so that the two stay apart when
            // the file is read.
            if (r.extensions) row["extensions"] = *r.extensions;
            renderers.push_back(row);
        }
        out["renderers"] = renderers;
    }
    if (m.systemFont)
        out["systemFont"] = Json{{"family", m.systemFont->family},
                                 {"name", codecs::MacRomanToUTF8(m.systemFont->name)}};
    // The chains come from the caller because Machine does not hold them; they are written last,
    // under the key that Classes reads.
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
