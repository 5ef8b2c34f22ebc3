// The parts of reading ioreg's printing that do not depend on its form: see IoregDump.h.
#include "macos/sources/described/formats/IoregDump.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "macos/sources/described/facts/BuildVersions.h"
#include "macos/sources/described/facts/VersionFacts.h"
#include "macos/sources/described/formats/TextLines.h"

namespace macos::described {
namespace {

using Node = plist::Node;
using Kind = Node::Kind;
using Properties = std::vector<std::pair<std::string, Node>>;

// The plugin looks at the first 32 displays; an OpenGL mask has a bit for each of them.
constexpr size_t kMaxDisplays = 32;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasClass(const IORegistryEntryModel& entry, const char* name) {
    return std::find(entry.classes.begin(), entry.classes.end(), name) != entry.classes.end();
}

// The first property of that name wins. The pointer is into the caller's properties, so it holds
// only while they are not changed.
const Node* Find(const Properties& properties, const char* key) {
    for (const auto& [name, value] : properties)
        if (name == key) return &value;
    return nullptr;
}

// Searches by index, unlike Find, because a property's origin is looked up by its position in the
// entry. An absent key gives a default origin.
Origin OriginOf(const IORegistryEntryModel& entry, const char* key) {
    for (size_t i = 0; i < entry.properties.size(); ++i)
        if (entry.properties[i].first == key) return PropertyOrigin(entry, i);
    return {};
}

// A framebuffer drives an active display when one of its IODisplayConnect children has an entry
// below it. That entry's class is not asked: a display connection's only clients are displays,
// whose driver classes vary.
bool FindDisplays(IoregDump& dump) {
    // Keys are views of the entries' own names, so the entries must not be moved or renamed while
    // this map is in use. Where a name occurs twice, emplace keeps the first.
    std::unordered_map<std::string_view, size_t> byName;
    for (size_t i = 0; i < dump.entries.size(); ++i) byName.emplace(dump.entries[i].name, i);
    auto parentOf = [&](const IORegistryEntryModel& entry) -> const IORegistryEntryModel* {
        if (entry.parent.empty()) return nullptr;
        auto found = byName.find(entry.parent);
        return found == byName.end() ? nullptr : &dump.entries[found->second];
    };
    // A set, so a framebuffer with several connections or several entries below them still counts
    // as one display.
    std::unordered_set<std::string_view> framebuffers;
    for (const auto& entry : dump.entries) {
        const IORegistryEntryModel* connect = parentOf(entry);
        // Looks two levels up: for an entry D below connection C below framebuffer F, C is the
        // parent found and F's name is what is kept. A connection without a parent names no
        // framebuffer.
        if (!connect || !HasClass(*connect, "IODisplayConnect") || connect->parent.empty())
            continue;
        framebuffers.insert(connect->parent);
    }
    // A second walk over the entries numbers the displays in dump order, whatever order their
    // connections were met in.
    for (const auto& entry : dump.entries) {
        if (!framebuffers.count(entry.name)) continue;
        // Tested before the shift below, so the index is at most 31 and the mask fits in 32 bits.
        // Exactly 32 displays still return true; only a 33rd gives false.
        if (dump.displays.size() == kMaxDisplays) return false;
        // The third framebuffer, for example, has index 2, so its id is 3 and its mask 4.
        auto index = UInt32(dump.displays.size());
        dump.displays.push_back({index + 1, UInt32(1) << index, entry.name});
    }
    return true;
}

std::optional<int> DarwinMajor(std::string_view text) {
    constexpr std::string_view kLead = "Darwin Kernel Version ";
    size_t at = text.find(kLead);
    if (at == std::string_view::npos) return std::nullopt;
    int major = 0;
    size_t i = at + kLead.size(), start = i;
    // Stops after four digits so the number cannot overflow. "Darwin Kernel Version 10.6.0" gives
    // 10, while a major of 12345 stops at 1234 with a digit still to come, and is refused below
    // rather than cut.
    while (i < text.size() && IsDigit(text[i]) && i - start < 4)
        major = major * 10 + (text[i++] - '0');
    if (i == start || (i < text.size() && IsDigit(text[i])) || major == 0) return std::nullopt;
    return major;
}

// The session on the console: the first that says it is; where none says either way (older
// systems), the first session.
void ReadConsoleUser(const Node& sessions, IoregDump& dump) {
    const Node* chosen = nullptr;
    const Node* unsaid = nullptr;
    for (const auto& session : sessions.items()) {
        if (session.kind() != Kind::Dict) continue;
        const Node* onConsole = Find(session.entries(), "kCGSSessionOnConsoleKey");
        if (onConsole && onConsole->kind() == Kind::Boolean && onConsole->boolean()) {
            chosen = &session;
            break;
        }
        // Only a session that lacks the key is a fallback. One that says it is not on the console
        // is passed over, so where all say so, no user is named.
        if (!onConsole && !unsaid) unsaid = &session;
    }
    if (!chosen) chosen = unsaid;
    if (!chosen) return;
    if (const Node* name = Find(chosen->entries(), "kCGSSessionUserNameKey");
        name && name->kind() == Kind::String)
        dump.consoleShortName = name->text();
    // This key begins "kCGSession" and the one above "kCGSSession"; the match is exact, so the
    // spellings must not be made alike.
    if (const Node* name = Find(chosen->entries(), "kCGSessionLongUserNameKey");
        name && name->kind() == Kind::String)
        dump.consoleFullName = name->text();
}

// The root: the first entry of the root's class without a parent (a partial dump may have none).
void ReadRoot(IoregDump& dump) {
    const IORegistryEntryModel* root = nullptr;
    for (const auto& entry : dump.entries)
        if (entry.parent.empty() && !entry.classes.empty() &&
            entry.classes.front() == "IORegistryEntry") {
            root = &entry;
            break;
        }
    if (!root) return;
    if (const Node* version = Find(root->properties, "IOKitBuildVersion");
        version && version->kind() == Kind::String) {
        dump.darwinMajor = DarwinMajor(version->text());
        dump.versionOrigin = OriginOf(*root, "IOKitBuildVersion");
    }
    // A build of nothing but blanks counts as not stated.
    if (const Node* build = Find(root->properties, "OS Build Version");
        build && build->kind() == Kind::String && !TrimBlanks(build->text()).empty())
        dump.build = StatedBuild{std::string(TrimBlanks(build->text())), OriginOf(*root, "OS Build Version").line};
    if (const Node* users = Find(root->properties, "IOConsoleUsers");
        users && users->kind() == Kind::Array) {
        ReadConsoleUser(*users, dump);
        dump.consoleOrigin = OriginOf(*root, "IOConsoleUsers");
    }
}

}  // namespace

std::string IoregEntryName(std::string_view printedName, const std::optional<std::string>& id,
                           size_t position) {
    // With no id, the position keeps equal printed names apart: "Root" as the first entry becomes
    // "Root #1", and with the id 0x100000100 it becomes "Root id 0x100000100".
    std::string name(printedName);
    if (id)
        name += " id " + *id;
    else
        name += " #" + std::to_string(position);
    return name;
}

bool FinishIoregDump(IoregDump& dump, const ClassChains& extra) {
    // The chains must be filled in before FindDisplays, which looks for IODisplayConnect anywhere
    // in an entry's chain and not just as its own class. Entries without a class are skipped, as
    // front() needs one.
    for (auto& entry : dump.entries)
        if (!entry.classes.empty())
            entry.classes = ClassChain(entry.classes.front(), entry.properties, extra);
    bool allDisplays = FindDisplays(dump);
    ReadRoot(dump);
    return allDisplays;
}

Imported ImportIoreg(IoregDump dump) {
    Imported out;
    out.machine.ioRegistry.entries = std::move(dump.entries);
    out.machine.displays = std::move(dump.displays);
    // Inferred: the main display is the one with the menu bar, which Mac OS X lists first.
    if (!out.machine.displays.empty()) out.machine.mainDisplay = out.machine.displays.front().id;
    // From here the names are tested on the machine, since the dump's have been moved out.
    out.machine.userShortName = std::move(dump.consoleShortName);
    out.machine.userFullName = std::move(dump.consoleFullName);
    FactOrigins& origins = out.machine.origins;
    if (out.machine.userShortName) origins.Of(SingleFact::UserShortName) = dump.consoleOrigin;
    if (out.machine.userFullName) origins.Of(SingleFact::UserFullName) = dump.consoleOrigin;
    // A major that names no release, such as 3, sets no selectors. 10 gives version 10.6.0, so
    // "sys1" is 10, "sys2" 6, "sys3" 0 and "sysv" 0x1060.
    if (dump.darwinMajor)
        if (auto version = FromDarwinMajor(*dump.darwinMajor)) {
            SetVersionSelectors(out.machine, *version);
            out.versionOrigin = VersionOrigin::DarwinMajor;
            // Releases after 10 leave "sysv" unanswered, and the count test keeps it from getting
            // an origin without an answer.
            for (OSType selector : kVersionSelectors)
                if (out.machine.gestalt.count(selector))
                    origins.gestalt[selector] = dump.versionOrigin;
        }
    out.build = std::move(dump.build);
    // Called once the build and any Darwin release are in place, as it is handed the whole result
    // to work on.
    VersionFromBuild(out);
    out.warnings = std::move(dump.warnings);
    return out;
}

}  // namespace macos::described
