#include "cli/FactsRead.h"

#include <cstdio>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "codecs/HexBytes.h"
#include "macos/sources/described/facts/BuildVersions.h"
#include "macos/sources/described/formats/MachineFile.h"

namespace cli {
namespace {

using macos::Facts;
using macos::Machine;
using macos::Origin;
using macos::OriginKind;
using macos::SingleFact;
using Kind = FactKey::Kind;

// A text shorter than the lead is simply unequal: substr from 0 clamps its length, so no size
// check is needed first.
bool StartsWith(std::string_view text, std::string_view lead) {
    return text.substr(0, lead.size()) == lead;
}

// The single facts, each with the call that reads it and its name in a machine file.
struct SingleCall {
    const char* call;  // the whole log line
    SingleFact fact;
    const char* key;   // in a machine file
    Facts facts;       // what the live machine reads for it
};
// Matched against the whole line, so the argument tells rows apart: CSCopyUserName(false) gives
// the full name and CSCopyUserName(true) the short one.
constexpr SingleCall kSingleCalls[] = {
    {"host_page_size()", SingleFact::PageSize, "pageSize", Facts::PageSize},
    {"MPProcessors()", SingleFact::MPProcessors, "mpProcessors", Facts::ProcessorCount},
    {"CurrentProcessorSpeed()", SingleFact::CurrentProcessorMHz, "currentProcessorMHz",
     Facts::Clocks},
    {"MaximumProcessorSpeed()", SingleFact::MaximumProcessorMHz, "maximumProcessorMHz",
     Facts::Clocks},
    {"MinimumProcessorSpeed()", SingleFact::MinimumProcessorMHz, "minimumProcessorMHz",
     Facts::Clocks},
    {"CSCopyUserName(false)", SingleFact::UserFullName, "userFullName", Facts::UserNames},
    {"CSCopyUserName(true)", SingleFact::UserShortName, "userShortName", Facts::UserNames},
    {"CSCopyMachineName()", SingleFact::ComputerName, "computerName",
     Facts::ComputerName | Facts::HostName},
    {"GetSysFont()", SingleFact::SystemFont, "systemFont", Facts::Font},
};
// Calls that read a single fact whatever their arguments, by the start of their line.
constexpr SingleCall kSingleCallsByLead[] = {
    {"host_statistics(", SingleFact::FreePages, "freePages", Facts::FreePages | Facts::PageSize},
    {"gethostname(", SingleFact::HostName, "hostName", Facts::HostName},
};

// Goes from a fact back to its key by searching both tables, the reverse of SingleOf. A single
// fact added without a row in either table would show as "?" in a JSON path.
const char* MachineFileKey(SingleFact fact) {
    for (const auto& row : kSingleCalls)
        if (row.fact == fact) return row.key;
    for (const auto& row : kSingleCallsByLead)
        if (row.fact == fact) return row.key;
    return "?";
}

// Tries whole lines before leads. No result means the line is not one of the single-fact calls,
// and KeyOfCall goes on to its other patterns.
std::optional<SingleFact> SingleOf(std::string_view call) {
    for (const auto& row : kSingleCalls)
        if (call == row.call) return row.fact;
    for (const auto& row : kSingleCallsByLead)
        if (StartsWith(call, row.call)) return row.fact;
    return std::nullopt;
}

// The registry's entries by name, for the machine explained last: a described machine is
// explained call after call, and its registry may hold thousands of entries. The names are the
// machine's own, which stays alive while the index is used.
class EntryIndex {
  public:
    // Reuses the last index when the machine is the same object, else builds a new one. The
    // machine must not be null, since building reads its registry.
    explicit EntryIndex(const std::shared_ptr<const Machine>& machine) {
        static std::mutex lock;
        static std::weak_ptr<const Machine> indexed;
        static std::shared_ptr<const std::unordered_map<std::string_view, size_t>> byName;
        // Guards the three statics together, so that a map is never paired with another machine.
        std::lock_guard<std::mutex> hold(lock);
        // Comparing through the weak pointer, not a raw address, means a new machine allocated
        // where a freed one stood is not mistaken for it. The map's keys are views into the old
        // machine's names, so an index whose machine is gone must not be used again.
        if (indexed.lock() != machine || !byName) {
            auto names = std::make_shared<std::unordered_map<std::string_view, size_t>>();
            const auto& entries = machine->ioRegistry.entries;
            // emplace keeps the first of several entries with the same name, so a duplicated name
            // resolves to the lowest position.
            for (size_t i = 0; i < entries.size(); ++i) names->emplace(entries[i].name, i);
            byName = std::move(names);
            indexed = machine;
        }
        // Holding the machine keeps the names behind the map's views alive as long as this object,
        // and holding the map lets it outlast a rebuild for another machine.
        machine_ = machine;
        byName_ = byName;
    }
    std::optional<size_t> Find(std::string_view name) const {
        auto found = byName_->find(name);
        if (found == byName_->end()) return std::nullopt;
        return found->second;
    }
    const Machine& machine() const { return *machine_; }

  private:
    std::shared_ptr<const Machine> machine_;
    std::shared_ptr<const std::unordered_map<std::string_view, size_t>> byName_;
};

std::optional<size_t> EntryNamed(const EntryIndex& index, std::string_view name) {
    return index.Find(name);
}

// Gives the position of the first property with this name, which is what a FactKey stores, or
// nothing when the entry lacks it.
std::optional<size_t> PropertyNamed(const macos::IORegistryEntryModel& entry, std::string_view key) {
    for (size_t i = 0; i < entry.properties.size(); ++i)
        if (entry.properties[i].first == key) return i;
    return std::nullopt;
}


// A property value for people, cut at a few hundred characters.
void AppendNode(std::string& out, const macos::plist::Node& node) {
    using NodeKind = macos::plist::Node::Kind;
    if (out.size() > 300) return;
    switch (node.kind()) {
        case NodeKind::String: (out += "\"").append(node.text()) += "\""; break;
        case NodeKind::Date: (out += "date ").append(node.text()); break;
        case NodeKind::Integer: out += std::to_string(node.integer()); break;
        case NodeKind::Real: out += std::to_string(node.real()); break;
        case NodeKind::Boolean: out += node.boolean() ? "Yes" : "No"; break;
        case NodeKind::Data: out += "<" + codecs::HexOfBytes(node.bytes()) + ">"; break;
        case NodeKind::Array:
            out += "(";
            for (size_t i = 0; i < node.items().size() && out.size() <= 300; ++i) {
                if (i) out += ",";
                AppendNode(out, node.items()[i]);
            }
            out += ")";
            break;
        case NodeKind::Dict:
            out += "{";
            for (size_t i = 0; i < node.entries().size() && out.size() <= 300; ++i) {
                if (i) out += ",";
                out += "\"" + node.entries()[i].first + "\"=";
                AppendNode(out, node.entries()[i].second);
            }
            out += "}";
            break;
    }
    if (out.size() > 300) out = out.substr(0, 300) + "...";
}


// A single fact as an explanation shows it: a number, a text in quotes, the font by its name.
template <typename Number>
std::string SingleFactText(const std::optional<Number>& value) {
    return value ? std::to_string(*value) : "not stated";
}
// As a plain overload this wins over the template for an optional string, which std::to_string
// could not take.
std::string SingleFactText(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "not stated";
}
std::string SingleFactText(const std::optional<macos::SystemFont>& font) {
    return font ? "\"" + font->name + "\"" : "not stated";
}

std::string Answer(const FactKey& key, const Machine& m) {
    switch (key.kind) {
        case Kind::Gestalt: {
            auto found = m.gestalt.find(key.selector);
            if (found == m.gestalt.end()) return "not known: fails";
            if (found->second.result != macos::noErr)
                return "fails with " + std::to_string(found->second.result);
            return std::to_string(found->second.response);
        }
        case Kind::Sysctl: {
            auto found = m.sysctlIntegers.find(key.name);
            return found == m.sysctlIntegers.end() ? "not known: fails"
                                                   : std::to_string(found->second);
        }
        case Kind::Single: {
            std::string shown = "not stated";
            macos::EachSingleFact([&](auto field, SingleFact fact) {
                if (fact == key.single) shown = SingleFactText(m.*field);
            });
            return shown;
        }
        case Kind::Entry: return "entry \"" + m.ioRegistry.entries[key.entry].name + "\"";
        case Kind::MissingProperty: return "no property \"" + key.name + "\"";
        case Kind::Property: {
            const auto& [name, value] = m.ioRegistry.entries[key.entry].properties[key.property];
            // Within a dictionary, the key the caller looks up is the answer.
            if (!key.name.empty()) {
                for (const auto& [member, inner] : value.entries())
                    if (member == key.name) {
                        std::string out = "\"" + name + "\" / \"" + member + "\" = ";
                        AppendNode(out, inner);
                        return out;
                    }
                // A dictionary on a cut line may have held the key past the cut: say so.
                if (uint16_t cut = PropertyOrigin(m.ioRegistry.entries[key.entry], key.property).cutAt)
                    return "\"" + name + "\" cut at " + std::to_string(cut) + " columns, without \"" +
                           key.name + "\" before the cut";
                return "\"" + name + "\" without \"" + key.name + "\"";
            }
            std::string out = "\"" + name + "\" = ";
            AppendNode(out, value);
            return out;
        }
        case Kind::File: {
            auto found = m.files.find(key.name);
            return found == m.files.end() ? "not stated"
                                          : std::to_string(found->second.size()) + " bytes";
        }
    }
    return "";
}

// Follows the same key as Answer but reads the origin tables. A name missing from a table yields a
// default Origin rather than an error.
Origin OriginOf(const FactKey& key, const Machine& m) {
    auto in = [](const auto& map, const auto& k) {
        auto found = map.find(k);
        return found == map.end() ? Origin{} : found->second;
    };
    switch (key.kind) {
        case Kind::Gestalt: return in(m.origins.gestalt, key.selector);
        case Kind::Sysctl: return in(m.origins.sysctl, key.name);
        case Kind::Single: return m.origins.Of(key.single);
        case Kind::Entry: return m.ioRegistry.entries[key.entry].origin;
        case Kind::Property:
            return macos::PropertyOrigin(m.ioRegistry.entries[key.entry], key.property);
        case Kind::MissingProperty: return {};
        case Kind::File: return in(m.origins.files, key.name);
    }
    return {};
}

// Which captures state a fact, one row a fact: a Gestalt selector, a sysctl name, a single fact
// or a registry property (by its name; "Serial Number" within "Device Characteristics"), as the
// README's "Which source gives which fact" says. A machine file may state any of them.
struct StatedBy {
    Kind kind;
    macos::OSType selector;  // Gestalt
    const char* name;        // sysctl name or property name
    SingleFact single;
    const char* text;        // "an ioreg or System Report states the platform serial"
};
constexpr SingleFact kNoSingle = SingleFact::Count;
constexpr StatedBy kStatedBy[] = {
    {Kind::Gestalt, macos::FourCharCode("sys1"), "", kNoSingle, "an ioreg, sysctl, sw_vers or System Report states the OS version"},
    {Kind::Gestalt, macos::FourCharCode("sys2"), "", kNoSingle, "an ioreg, sysctl, sw_vers or System Report states the OS version"},
    {Kind::Gestalt, macos::FourCharCode("sys3"), "", kNoSingle, "an ioreg, sysctl, sw_vers or System Report states the OS version"},
    {Kind::Gestalt, macos::FourCharCode("sysv"), "", kNoSingle, "an ioreg, sysctl, sw_vers or System Report states the OS version (10.x only)"},
    {Kind::Gestalt, macos::FourCharCode("ramm"), "", kNoSingle, "a sysctl (hw.memsize) or System Report states the memory size"},
    {Kind::Gestalt, macos::FourCharCode("ram "), "", kNoSingle, "a sysctl (hw.memsize) or System Report states the memory size"},
    {Kind::Gestalt, macos::FourCharCode("lram"), "", kNoSingle, "a sysctl (hw.memsize) or System Report states the memory size"},
    {Kind::Gestalt, macos::FourCharCode("mclk"), "", kNoSingle, "a sysctl (hw.cpufrequency) or System Report states the processor clock"},
    {Kind::Gestalt, macos::FourCharCode("pclk"), "", kNoSingle, "a sysctl (hw.cpufrequency) or System Report states the processor clock"},
    {Kind::Gestalt, macos::FourCharCode("bclm"), "", kNoSingle, "a sysctl (hw.busfrequency) or System Report states the bus clock"},
    {Kind::Gestalt, macos::FourCharCode("bclk"), "", kNoSingle, "a sysctl (hw.busfrequency) or System Report states the bus clock"},
    {Kind::Gestalt, macos::FourCharCode("cput"), "", kNoSingle, "a PowerPC's sysctl (hw.cputype 18, hw.cpusubtype) states the processor type"},
    {Kind::Sysctl, 0, "hw.ncpu", kNoSingle, "a sysctl or System Report states the logical processors"},
    {Kind::Sysctl, 0, "hw.logicalcpu", kNoSingle, "a sysctl or System Report states the logical processors"},
    {Kind::Sysctl, 0, "hw.physicalcpu", kNoSingle, "a sysctl or System Report states the physical cores"},
    {Kind::Single, 0, "", SingleFact::PageSize, "a vm_stat states the page size"},
    {Kind::Single, 0, "", SingleFact::FreePages, "a vm_stat states the free pages"},
    {Kind::Single, 0, "", SingleFact::MPProcessors, "a sysctl (hw.ncpu) states the processors"},
    {Kind::Single, 0, "", SingleFact::CurrentProcessorMHz, "a sysctl (hw.cpufrequency) states the current speed"},
    {Kind::Single, 0, "", SingleFact::MaximumProcessorMHz, "a sysctl (hw.cpufrequency_max) states the maximum speed"},
    {Kind::Single, 0, "", SingleFact::MinimumProcessorMHz, "a sysctl (hw.cpufrequency_min) states the minimum speed"},
    {Kind::Single, 0, "", SingleFact::UserFullName, "an ioreg or System Report states the console user's names"},
    {Kind::Single, 0, "", SingleFact::UserShortName, "an ioreg or System Report states the console user's names"},
    {Kind::Single, 0, "", SingleFact::ComputerName, "a System Report states the computer name"},
    {Kind::Single, 0, "", SingleFact::HostName, "a sysctl (kern.hostname) states the host name"},
    {Kind::Single, 0, "", SingleFact::SystemFont, "only a machine file states the system font"},
    {Kind::Property, 0, "IOPlatformSerialNumber", kNoSingle, "an ioreg or System Report states the platform serial"},
    {Kind::Property, 0, "IOPlatformUUID", kNoSingle, "an ioreg or System Report states the platform UUID"},
    {Kind::Property, 0, "model", kNoSingle, "an ioreg, sysctl (hw.model) or System Report states the model"},
    {Kind::Property, 0, "IOMACAddress", kNoSingle, "an ioreg or System Report (en0) states the interface's address"},
    {Kind::Property, 0, "Serial Number", kNoSingle, "an ioreg or System Report states the disk serial"},
    {Kind::Property, 0, "Device Characteristics", kNoSingle, "an ioreg or System Report states the disk serial"},
    {Kind::Property, 0, "IOFBMemorySize", kNoSingle, "an ioreg states the video memory"},
    {Kind::Property, 0, "VRAM,totalsize", kNoSingle, "an ioreg states the video memory"},
    {Kind::File, 0, "", kNoSingle, "only a machine file's \"files\" states a file"},
};

std::string StatedByText(const FactKey& key, const Machine& m) {
    std::string property;
    if (key.kind == Kind::Property || key.kind == Kind::MissingProperty)
        property = !key.name.empty() ? key.name
                                     : m.ioRegistry.entries[key.entry].properties[key.property].first;
    for (const auto& row : kStatedBy) {
        bool same = false;
        switch (key.kind) {
            case Kind::Gestalt: same = row.kind == Kind::Gestalt && row.selector == key.selector; break;
            case Kind::Sysctl: same = row.kind == Kind::Sysctl && key.name == row.name; break;
            case Kind::Single: same = row.kind == Kind::Single && row.single == key.single; break;
            case Kind::Property:
            case Kind::MissingProperty: same = row.kind == Kind::Property && property == row.name; break;
            case Kind::File: same = row.kind == Kind::File; break;
            case Kind::Entry: break;
        }
        if (same) return row.text;
    }
    switch (key.kind) {
        case Kind::Gestalt:
            return "only a machine file states Gestalt \"" + macos::described::SelectorKey(key.selector) + "\"";
        case Kind::Sysctl: return "a sysctl or machine file states " + key.name;
        case Kind::Property:
        case Kind::MissingProperty: return "an ioreg or machine file states \"" + property + "\"";
        default: return "a machine file states it";
    }
}

// A memory size or clock a file states that the 32-bit figure asked for cannot hold: the
// megahertz (or mebibyte) figure beside it, stated, and what it comes to.
struct WiderFigure {
    macos::OSType asked, stated;
    uint64_t scale;
    const char* what;
};
constexpr WiderFigure kWiderFigures[] = {
    {macos::FourCharCode("ram "), macos::FourCharCode("ramm"), 1024 * 1024, "the 32-bit byte count \"ram \""},
    {macos::FourCharCode("lram"), macos::FourCharCode("ramm"), 1024 * 1024, "the 32-bit logical size \"lram\""},
    {macos::FourCharCode("pclk"), macos::FourCharCode("mclk"), 1000000, "the 32-bit hertz figure \"pclk\""},
    {macos::FourCharCode("bclk"), macos::FourCharCode("bclm"), 1000000, "the 32-bit hertz figure \"bclk\""},
};

Origin ReplacedOrigin(const FactKey& key, const Machine& m) {
    auto in = [](const auto& map, const auto& k) {
        auto found = map.find(k);
        return found == map.end() ? Origin{} : found->second;
    };
    switch (key.kind) {
        case Kind::Gestalt: return in(m.origins.replacedGestalt, key.selector);
        case Kind::Sysctl: return in(m.origins.replacedSysctl, key.name);
        case Kind::Single: return in(m.origins.replacedSingle, key.single);
        default: return {};
    }
}

// Whether the model states the fact at all.
bool Stated(const FactKey& key, const Machine& m) {
    switch (key.kind) {
        case Kind::Gestalt: return m.gestalt.count(key.selector) != 0;
        case Kind::Sysctl: return m.sysctlIntegers.count(key.name) != 0;
        case Kind::Single: {
            bool stated = false;
            macos::EachSingleFact([&](auto field, SingleFact fact) {
                if (fact == key.single) stated = bool(m.*field);
            });
            return stated;
        }
        case Kind::Entry: return true;
        case Kind::MissingProperty: return false;
        case Kind::Property: {
            if (key.name.empty()) return true;
            const auto& value = m.ioRegistry.entries[key.entry].properties[key.property].second;
            if (value.kind() != macos::plist::Node::Kind::Dict) return false;
            for (const auto& [member, inner] : value.entries())
                if (member == key.name) return true;
            return false;
        }
        case Kind::File: return m.files.count(key.name) != 0;
    }
    return false;
}

// Why the fact's answer fails, or may not be what the Mac holds; "" when it is stated whole.
std::string ReasonOf(FactRead& fact, const Machine& m, bool live) {
    const FactKey& key = fact.key;
    const Origin& origin = fact.origin;
    if (key.kind == Kind::Entry) return "";
    // The line alone: the reason says where it was cut.
    auto line = [&m](Origin at) {
        at.cutAt = 0;
        return PlaceText(at, m);
    };
    if (!Stated(key, m)) {
        if (key.kind == Kind::Gestalt)
            for (const auto& row : kWiderFigures) {
                auto stated = m.gestalt.find(row.stated);
                if (row.asked != key.selector || stated == m.gestalt.end()) continue;
                uint64_t figure = uint64_t(uint32_t(stated->second.response)) * row.scale;
                if (figure <= UINT32_MAX) continue;
                auto at = m.origins.gestalt.find(row.stated);
                Origin where = at == m.origins.gestalt.end() ? Origin{} : at->second;
                fact.reasonOrigin = where;
                return "stated (" + PlaceText(where, m) + ") but does not fit: " +
                       std::to_string(figure) + ", which " + row.what + " cannot hold";
            }
        // A dictionary on a cut line may have held the key past the cut.
        if (key.kind == Kind::Property && origin.cutAt)
            return "stated on a line cut at " + std::to_string(origin.cutAt) + " columns (" +
                   line(origin) + "), without \"" + key.name + "\" before the cut";
        if (live) {
            if (origin.kind == OriginKind::LiveFile)
                return "not read: " + PlaceText(origin, m) + " cannot be read";
            return "the system does not say";
        }
        return "not stated by any file given: " + StatedByText(key, m);
    }
    if (key.kind == Kind::Gestalt) {
        auto found = m.gestalt.find(key.selector);
        if (found->second.result != macos::noErr)
            return "stated (" + PlaceText(origin, m) + ") as failing with result " +
                   std::to_string(found->second.result);
    }
    if (origin.cutAt)
        return "stated on a line cut at " + std::to_string(origin.cutAt) + " columns (" +
               line(origin) + "): the value may be only its start";
    Origin replaced = ReplacedOrigin(key, m);
    if (replaced.Given()) {
        fact.reasonOrigin = replaced;
        return "stated twice with different values: " + PlaceText(origin, m) + " kept, " +
               PlaceText(replaced, m) + " differs";
    }
    return "";
}

// Recovers what a call read from the text of its log line, trying the fixed patterns first and the
// registry calls last. Nothing is returned for a line that matches no pattern or names no known
// entry.
std::optional<FactKey> KeyOfCall(std::string_view call, const EntryIndex& index) {
    const Machine& m = index.machine();
    FactKey key;
    // The line must be exactly 15 characters: 9 of lead, 4 of selector and 2 to close.
    if (StartsWith(call, "Gestalt('") && call.size() == 15 && call.substr(13) == "')") {
        key.kind = Kind::Gestalt;
        // Packs the four characters with the first in the highest byte: 'cput' becomes 0x63707574.
        // The cast to uint8_t stops a character above 0x7F from being sign-extended over the bytes
        // already packed.
        for (char c : call.substr(9, 4)) key.selector = (key.selector << 8) | uint8_t(c);
        return key;
    }
    if (StartsWith(call, "sysctlbyname(\"")) {
        // The name starts after the 14 characters of the lead and runs to the first closing quote
        // followed by a comma.
        size_t end = call.find("\", ", 14);
        if (end == std::string_view::npos) return std::nullopt;
        key.kind = Kind::Sysctl;
        key.name = std::string(call.substr(14, end - 14));
        return key;
    }
    // {CTL_HW, HW_NCPU}, the one two-level name the services know.
    if (StartsWith(call, "sysctl({6, 3}, ")) {
        // Gives the same key as sysctlbyname would for this name, so both ways of asking share one
        // answer and one origin.
        key.kind = Kind::Sysctl;
        key.name = "hw.ncpu";
        return key;
    }
    if (auto single = SingleOf(call)) {
        key.kind = Kind::Single;
        key.single = *single;
        return key;
    }
    // The lead takes 42 characters and the closing quote and parenthesis 2, so a size above 44
    // means the name is not empty and the subtraction below cannot wrap.
    if (StartsWith(call, "CFURLCreateDataAndPropertiesFromResource(\"") && call.size() > 44 &&
        call.substr(call.size() - 2) == "\")") {
        key.kind = Kind::File;
        key.name = std::string(call.substr(42, call.size() - 44));
        return key;
    }
    constexpr std::string_view kService = "IOServiceGetMatchingService(";
    constexpr std::string_view kNext = "IOIteratorNext() -> ";
    constexpr std::string_view kParent = "IORegistryEntryGetParentEntry(";
    constexpr std::string_view kProperty = "IORegistryEntryCreateCFProperty(";
    constexpr std::string_view kProperties = "IORegistryEntryCreateCFProperties(";
    std::optional<size_t> entry;
    if (StartsWith(call, kService)) {
        // The class searched for is the plugin's own and holds no ") -> ": the entry found is
        // all that follows the first.
        size_t at = call.find(") -> ", kService.size());
        if (at != std::string_view::npos) entry = EntryNamed(index, call.substr(at + 5));
    } else if (StartsWith(call, kNext)) {
        entry = EntryNamed(index, call.substr(kNext.size()));
    } else if (StartsWith(call, kParent)) {
        // Both names may hold the separator: the split that leaves two entries' names.
        constexpr std::string_view kPlane = ", IOService) -> ";
        // A split counts only if the text before it names an entry. If the text after it names
        // none, the search moves on to the next separator.
        for (size_t at = call.find(kPlane, kParent.size()); at != std::string_view::npos && !entry;
             at = call.find(kPlane, at + 1))
            if (EntryNamed(index, call.substr(kParent.size(), at - kParent.size())))
                entry = EntryNamed(index, call.substr(at + kPlane.size()));
    } else if (StartsWith(call, kProperty)) {
        std::string_view rest;
        // An entry's name may itself hold ", ". For an entry called "a, b" the first split gives
        // "a", which is skipped unless it is an entry too, and the second gives the full name.
        for (size_t at = call.find(", ", kProperty.size()); at != std::string_view::npos;
             at = call.find(", ", at + 1)) {
            auto candidate = EntryNamed(index, call.substr(kProperty.size(), at - kProperty.size()));
            if (!candidate) continue;
            rest = call.substr(at + 2);
            const auto& model = m.ioRegistry.entries[*candidate];
            // Compares against the entry's real property names instead of cutting at a separator,
            // so a name that contains ") -> " is still matched. The separator required after the
            // name keeps a property from matching a longer one that begins with it.
            for (size_t i = 0; i < model.properties.size(); ++i) {
                const std::string& name = model.properties[i].first;
                if (!StartsWith(rest, name) || !StartsWith(rest.substr(name.size()), ") -> "))
                    continue;
                {
                    key.kind = Kind::Property;
                    key.entry = *candidate;
                    key.property = i;
                    return key;
                }
            }
            // A key the entry lacks: the read that found nothing.
            constexpr std::string_view kNull = ") -> null";
            // Tested after the entry's own properties, so a property that exists is not taken for
            // a missing one. The strict comparison also refuses an empty key.
            if (rest.size() > kNull.size() && rest.substr(rest.size() - kNull.size()) == kNull) {
                key.kind = Kind::MissingProperty;
                key.entry = *candidate;
                key.name = std::string(rest.substr(0, rest.size() - kNull.size()));
                return key;
            }
        }
        // Returns here rather than falling through, so a property read that could not be resolved
        // is not reported as a read of the entry.
        return std::nullopt;
    } else if (StartsWith(call, kProperties)) {
        // The result after the entry is a number: the entry's name runs to the last ") -> ".
        size_t at = call.rfind(") -> ");
        // The position check keeps the length below from wrapping when the separator is found
        // before the end of the lead.
        if (at != std::string_view::npos && at >= kProperties.size())
            entry = EntryNamed(index, call.substr(kProperties.size(), at - kProperties.size()));
        // What a caller of every property reads is the device's characteristics.
        if (entry)
            if (auto property = PropertyNamed(m.ioRegistry.entries[*entry], "Device Characteristics")) {
                key.kind = Kind::Property;
                key.entry = *entry;
                key.property = *property;
                // Makes Answer look inside the dictionary for this member, and makes the origin's
                // path end in it.
                key.name = "Serial Number";
                return key;
            }
    }
    // Reached by the calls that find an entry, and by a read of all properties on an entry without
    // device characteristics, for which the entry itself is the fact.
    if (!entry) return std::nullopt;
    key.kind = Kind::Entry;
    key.entry = *entry;
    return key;
}

// A name as a JSON string, for a path.
std::string Quoted(const std::string& name) { return nlohmann::json(name).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace); }

// Builds the path of a fact within a machine file. Properties get an empty path here because
// theirs needs the entry's model, which OriginJson has.
std::string JsonPath(const FactRead& fact, const Origin& origin) {
    const FactKey& key = fact.key;
    switch (key.kind) {
        case Kind::Gestalt: {
            return "$.gestalt[" + Quoted(macos::described::SelectorKey(key.selector)) + "]";
        }
        case Kind::Sysctl: return "$.sysctl[" + Quoted(key.name) + "]";
        case Kind::Single: return std::string("$.") + MachineFileKey(key.single);
        case Kind::File: return "$.files[" + Quoted(key.name) + "]";
        // Uses the item recorded in the origin, not key.entry, which is a position in the
        // machine's own list.
        case Kind::Entry: return "$.ioRegistry.entries[" + std::to_string(origin.item) + "]";
        case Kind::Property:
        case Kind::MissingProperty: return "";  // below, with the property's name
    }
    return "";
}

}  // namespace

// Collects the flags of all the calls, so order and repeats make no difference. It errs on the
// wide side: a Gestalt call asks for memory, clocks and processor type whatever its selector.
Facts FactsNeeded(const std::vector<std::string>& calls) {
    Facts needed = Facts::None;
    for (const auto& call : calls) {
        if (StartsWith(call, "Gestalt("))
            needed = needed | Facts::InstalledMemory | Facts::LogicalMemory | Facts::Clocks |
                     Facts::ProcessorType;
        else if (StartsWith(call, "sysctl"))
            needed = needed | Facts::ProcessorCount | Facts::PhysicalCores;
        else if (StartsWith(call, "IO"))
            needed = needed | Facts::Registry;
        else if (StartsWith(call, "CFURL"))
            needed = needed | Facts::Files;
        else if (StartsWith(call, "CG"))
            needed = needed | Facts::Displays | Facts::Renderers;
        // Runs for every line, outside the chain above, since single-fact calls are found by table
        // and not by a common lead.
        for (const auto& row : kSingleCalls)
            if (call == row.call) needed = needed | row.facts;
        for (const auto& row : kSingleCallsByLead)
            if (StartsWith(call, row.call)) needed = needed | row.facts;
    }
    return needed;
}

std::vector<FactRead> FactsOfCalls(const std::vector<std::string>& calls,
                                   const std::shared_ptr<const Machine>& shared) {
    std::vector<FactRead> facts;
    EntryIndex index(shared);
    const Machine& machine = *shared;
    bool live = ReadLive(machine);
    for (const auto& call : calls) {
        auto key = KeyOfCall(call, index);
        if (!key) continue;
        FactRead fact{call, *key, Answer(*key, machine), OriginOf(*key, machine), {}, {}};
        fact.reason = ReasonOf(fact, machine, live);
        facts.push_back(std::move(fact));
    }
    return facts;
}

bool ReadLive(const Machine& machine) {
    if (machine.origins.sources.empty()) return true;
    auto liveIn = [](const auto& map) {
        for (const auto& [key, origin] : map)
            if (origin.kind == OriginKind::LiveFile || origin.kind == OriginKind::KernelCall)
                return true;
        return false;
    };
    return liveIn(machine.origins.gestalt) || liveIn(machine.origins.sysctl) ||
           liveIn(machine.origins.single) || liveIn(machine.origins.files);
}

std::string PlaceText(const Origin& origin, const Machine& machine) {
    if (!origin.Given()) return "not given";
    const auto& sources = machine.origins.sources;
    std::string source = origin.source < sources.size() ? sources[origin.source] : "?";
    if (origin.kind == OriginKind::KernelCall) return "kernel call " + source;
    if (origin.line) source.append(":").append(std::to_string(origin.line));
    if (origin.cutAt)
        source.append(", line ").append(std::to_string(origin.line)).append(" cut at ")
            .append(std::to_string(origin.cutAt)).append(" columns");
    return origin.kind == OriginKind::LiveFile ? "read " + source : source;
}

std::string OriginText(const FactRead& fact, const Machine& machine) {
    const Origin& origin = fact.origin;
    if (!origin.Given()) return "not given";
    const auto& sources = machine.origins.sources;
    static const std::string kUnknown = "?";
    const std::string& source = origin.source < sources.size() ? sources[origin.source] : kUnknown;
    std::string where;
    where.reserve(source.size() + 160);
    where += source;
    if (origin.line) where.append(":").append(std::to_string(origin.line));
    switch (origin.kind) {
        case OriginKind::NotGiven: break;
        case OriginKind::CaptureLine:
            if (fact.key.kind == Kind::Property || fact.key.kind == Kind::Entry) {
                const auto& entry = machine.ioRegistry.entries[fact.key.entry];
                where.append(" (entry \"").append(entry.name).append("\"");
                if (fact.key.kind == Kind::Property) {
                    where.append(", property \"")
                        .append(entry.properties[fact.key.property].first)
                        .append("\"");
                    if (!fact.key.name.empty()) where.append(", key \"").append(fact.key.name).append("\"");
                }
                where += ")";
            }
            // A version the builds table gave the build on this line.
            if (fact.key.kind == Kind::Gestalt && origin.item)
                if (const auto* row = macos::described::BuildRowOnLine(origin.item))
                    where.append(" (build ").append(row->build).append("), ")
                        .append(macos::described::kBuildsTable).append(" row ")
                        .append(std::to_string(row->line));
            // What stands on a line cut at the capture's width may be only its start.
            if (origin.cutAt)
                where.append(", line ").append(std::to_string(origin.line)).append(" cut at ")
                    .append(std::to_string(origin.cutAt)).append(" columns");
            return where;
        case OriginKind::MachineFile: {
            nlohmann::json json = OriginJson(fact, machine);
            return where + " " + json.value("jsonPath", std::string());
        }
        case OriginKind::LiveFile: return "read " + where;
        case OriginKind::KernelCall: return "kernel call " + source;
    }
    return "not given";
}

nlohmann::json OriginJson(const FactRead& fact, const Machine& machine) {
    const Origin& origin = fact.origin;
    static const char* const kKinds[] = {"not given", "capture", "machine file", "live file",
                                         "kernel call"};
    nlohmann::json out = nlohmann::json::object();
    out["kind"] = kKinds[size_t(origin.kind)];
    if (origin.Given()) {
        const auto& sources = machine.origins.sources;
        out["source"] = origin.source < sources.size() ? sources[origin.source] : "?";
        if (origin.line) out["line"] = origin.line;
        if (origin.cutAt) out["cutAtColumns"] = origin.cutAt;
    }
    if (origin.kind == OriginKind::MachineFile) {
        std::string path = JsonPath(fact, origin);
        if (fact.key.kind == Kind::Property) {
            const auto& entry = machine.ioRegistry.entries[fact.key.entry];
            path = "$.ioRegistry.entries[" + std::to_string(origin.item) + "].properties[" +
                   Quoted(entry.properties[fact.key.property].first) + "]" +
                   (fact.key.name.empty() ? "" : "[" + Quoted(fact.key.name) + "]");
        }
        out["jsonPath"] = path;
    }
    if (fact.key.kind == Kind::Property || fact.key.kind == Kind::Entry) {
        const auto& entry = machine.ioRegistry.entries[fact.key.entry];
        out["entry"] = entry.name;
        if (fact.key.kind == Kind::Property)
            out["property"] = entry.properties[fact.key.property].first;
    }
    return out;
}

}  // namespace cli
