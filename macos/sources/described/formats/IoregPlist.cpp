// How `ioreg -a` prints, as this reader undoes it:
// - One XML property list. Its top is the root entry's dictionary, or with -r an array of the
//   matched entries' dictionaries, each the top of its own subtree.
// - An entry is a dictionary of its properties and the keys ioreg adds to describe it (what the
//   text form prints in the entry's line): IORegistryEntryName, IORegistryEntryLocation (where
//   it has one), IORegistryEntryID, IOObjectClass, the retain count and service state, and
//   IORegistryEntryChildren, the array of its children's dictionaries.
// - Keys are written sorted, so an entry's children may come before its name; systems before 10.6
//   give no IORegistryEntryID, and then entries are named as the text form names them without ids.
// - Values are property-list values and need no undoing; numbers above 2^63 come as the negative
//   integer of their bit pattern, as the text reader keeps them.
// - An entry with several providers is written below each of them, with the same id each time: it
//   is one entry, whose parent is the first provider written.
#include "macos/sources/described/formats/IoregPlist.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "macos/plist/PropertyListXML.h"
#include "macos/sources/described/formats/PlistText.h"

namespace macos::described {
namespace {

using Node = plist::Node;
using Kind = Node::Kind;

// Limits on what one text may make this reader hold, as for the text form: past a limit the
// text (size), the value (depth, count) or the entry is not read, with a warning.
constexpr size_t kMaxText = size_t(64) << 20;    // 64 MiB
constexpr size_t kMaxDepth = 64;                 // containers within one value
constexpr size_t kMaxValues = size_t(1) << 20;   // values of all properties together
constexpr size_t kMaxEntries = size_t(1) << 20;  // entries of the whole dump
constexpr size_t kMaxWarnings = 1000;            // then one warning that says more were left out
constexpr size_t kLookBytes = 64 * 1024;

// What each key ioreg adds to an entry's dictionary tells; any other key is a property.
enum class EntryKey { Name, Location, Id, Class, Children, Described, Property };
constexpr std::pair<std::string_view, EntryKey> kEntryKeys[] = {
    {"IORegistryEntryName", EntryKey::Name},
    {"IORegistryEntryLocation", EntryKey::Location},
    {"IORegistryEntryID", EntryKey::Id},
    {"IOObjectClass", EntryKey::Class},
    {"IORegistryEntryChildren", EntryKey::Children},
    // What the text form prints in the entry's line after its class and id, which no reader keeps.
    {"IOObjectRetainCount", EntryKey::Described},
    {"IOServiceBusyState", EntryKey::Described},
    {"IOServiceBusyTime", EntryKey::Described},
    {"IOServiceState", EntryKey::Described},
};

EntryKey KindOfKey(std::string_view key) {
    for (const auto& [name, kind] : kEntryKeys)
        if (key == name) return kind;
    return EntryKey::Property;
}

// What a value holds: its keys (to keep the walk beside the lines of keys), its values and the
// containers nested in it, itself counted. The parser nests at most 256 containers.
struct Size {
    size_t keys = 0, values = 0, depth = 0;
};

void Measure(const Node& value, Size& size, size_t depth = 1) {
    ++size.values;
    if (value.kind() == Kind::Dict) {
        size.depth = std::max(size.depth, depth);
        size.keys += value.entries().size();
        for (const auto& entry : value.entries()) Measure(entry.second, size, depth + 1);
    } else if (value.kind() == Kind::Array) {
        size.depth = std::max(size.depth, depth);
        for (const auto& item : value.items()) Measure(item, size, depth + 1);
    }
}

size_t KeysIn(const Node& value) {
    Size size;
    Measure(value, size);
    return size.keys;
}

std::string HexId(int64_t id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(uint64_t(id)));
    return text;
}

class Reader {
  public:
    Reader(const plist::KeyLines& lines, const ClassChains& extra) : lines_(lines), extra_(extra) {}

    IoregDump Read(const Node& top) {
        if (top.kind() == Kind::Dict) {
            ReadEntry(top, std::nullopt, 0);
        } else if (top.kind() == Kind::Array) {
            ReadChildren(top, std::nullopt, 0);
        } else {
            Warn(0, "a property list that holds no registry entry; not read");
        }
        if (!FinishIoregDump(dump_, extra_))
            Warn(0, "more than 32 framebuffers drive a display; the first 32 are kept");
        if (warningsLeftOut_)
            dump_.warnings.push_back(
                {0, std::to_string(warningsLeftOut_) + " more parts could not be read"});
        return std::move(dump_);
    }

  private:
    void Warn(size_t line, std::string message) {
        if (dump_.warnings.size() < kMaxWarnings)
            dump_.warnings.push_back({line, std::move(message)});
        else
            ++warningsLeftOut_;
    }

    // The line of the next key of the walk.
    size_t NextLine() { return cursor_ < lines_.size() ? lines_[cursor_++] : 0; }
    void Skip(const Node& value) { cursor_ += KeysIn(value); }

    // `line`: the line of the key that holds the array (0 for the top).
    void ReadChildren(const Node& children, std::optional<size_t> parent, size_t line) {
        for (const Node& child : children.items()) {
            if (child.kind() == Kind::Dict) {
                ReadEntry(child, parent, line);
            } else {
                Warn(line, "a child that is not an entry's dictionary; skipped");
                Skip(child);
            }
        }
    }

    // `line`: where the entry is held, for the warnings on it as a whole.
    void ReadEntry(const Node& dict, std::optional<size_t> parent, size_t line) {
        const Node *name = nullptr, *location = nullptr, *id = nullptr, *className = nullptr;
        size_t propertyCount = 0;
        for (const auto& [key, value] : dict.entries()) {
            switch (KindOfKey(key)) {
                case EntryKey::Name: name = &value; break;
                case EntryKey::Location: location = &value; break;
                case EntryKey::Id: id = &value; break;
                case EntryKey::Class: className = &value; break;
                case EntryKey::Property: ++propertyCount; break;
                default: break;
            }
        }
        if (!name || name->kind() != Kind::String) {
            Warn(line, "an entry without a name (IORegistryEntryName); left out with its children");
            Skip(dict);
            return;
        }
        std::optional<std::string> idText;
        if (id && id->kind() == Kind::Integer) idText = HexId(id->integer());
        size_t index = 0;
        bool repeat = false;
        if (auto seen = idText ? byId_.find(*idText) : byId_.end(); seen != byId_.end()) {
            // The same entry below another provider: its children are its own.
            index = seen->second;
            repeat = true;
        } else if (dump_.entries.size() == kMaxEntries) {
            if (!entriesCut_) Warn(line, "more than 1048576 entries; the rest are left out");
            entriesCut_ = true;
            Skip(dict);
            return;
        } else {
            std::string printed(name->text());
            if (location && location->kind() == Kind::String && !location->text().empty())
                (printed += '@') += location->text();
            IORegistryEntryModel entry;
            entry.name = IoregEntryName(printed, idText, dump_.entries.size() + 1);
            if (className && className->kind() == Kind::String && !className->text().empty())
                entry.classes = {std::string(className->text())};
            if (parent) entry.parent = dump_.entries[*parent].name;
            entry.properties.reserve(propertyCount);
            entry.propertyOrigins.reserve(propertyCount);
            index = dump_.entries.size();
            dump_.entries.push_back(std::move(entry));
            if (idText) byId_.emplace(*idText, index);
        }
        for (const auto& [key, value] : dict.entries()) {
            size_t keyLine = NextLine();
            EntryKey kind = KindOfKey(key);
            if (kind == EntryKey::Children) {
                if (value.kind() == Kind::Array) {
                    ReadChildren(value, index, keyLine);
                } else {
                    Warn(keyLine, "IORegistryEntryChildren is not an array; its children are left out");
                    Skip(value);
                }
                continue;
            }
            if (kind == EntryKey::Name && !repeat) dump_.entries[index].origin = AtLine(keyLine);
            if (kind != EntryKey::Property || repeat) {
                // A repeated entry's properties were read with its first printing.
                Skip(value);
                continue;
            }
            Size size;
            Measure(value, size);
            cursor_ += size.keys;
            if (size.depth > kMaxDepth) {
                Warn(keyLine, "\"" + key + "\": containers nested deeper than 64; left out");
                continue;
            }
            if (size.values > budget_) {
                Warn(keyLine, "\"" + key + "\": more values than one dump may hold; left out");
                budget_ = 0;
                continue;
            }
            budget_ -= size.values;
            AddProperty(dump_.entries[index], key, value, AtLine(keyLine));
        }
    }

    const plist::KeyLines& lines_;
    const ClassChains& extra_;
    IoregDump dump_;
    size_t cursor_ = 0;  // the index in lines_ of the next key the walk meets
    std::unordered_map<std::string, size_t> byId_;
    size_t budget_ = kMaxValues;
    size_t warningsLeftOut_ = 0;
    bool entriesCut_ = false;
};

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}


}  // namespace

bool LooksLikeIoregPlist(std::string_view text) {
    auto after = AfterPlistTag(text.substr(0, kLookBytes));
    if (!after) return false;
    text = *after;
    SkipTag(text, "<array>");
    if (!SkipTag(text, "<dict>")) return false;
    // The keys of that dictionary itself, not of the values within it.
    size_t depth = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<')) {
        text.remove_prefix(at);
        if (StartsWith(text, "<key>")) {
            text.remove_prefix(5);
            size_t end = text.find("</key>");
            if (end == std::string_view::npos) return false;
            if (depth == 0 && KindOfKey(text.substr(0, end)) < EntryKey::Described) return true;
            text.remove_prefix(end);
        } else if (StartsWith(text, "<dict>") || StartsWith(text, "<array>")) {
            ++depth;
        } else if (StartsWith(text, "</dict>") || StartsWith(text, "</array>")) {
            if (depth == 0) return false;
            --depth;
        }
        text.remove_prefix(1);
    }
    return false;
}

IoregDump ReadIoregPlist(std::string_view text, const ClassChains& extra) {
    IoregDump dump;
    if (text.size() > kMaxText) {
        dump.warnings.push_back({0, "larger than 64 MiB; not read"});
        return dump;
    }
    try {
        plist::KeyLines lines;
        std::optional<Node> top = plist::ParseXMLPropertyList(text, lines);
        if (!top) {
            dump.warnings.push_back(
                {0, "not a whole property list (cut short, damaged, or nested deeper than 256 "
                    "containers); not read"});
            return dump;
        }
        return Reader(lines, extra).Read(*top);
    } catch (...) {
        // Only allocation can throw; a dump too large to hold is not read.
        IoregDump none;
        none.warnings.push_back({0, "too large to hold; not read"});
        return none;
    }
}

Imported ImportIoregPlist(std::string_view text, const ClassChains& classes) {
    return ImportIoreg(ReadIoregPlist(text, classes));
}

}  // namespace macos::described
