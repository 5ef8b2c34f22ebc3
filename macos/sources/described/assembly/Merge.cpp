#include "macos/sources/described/assembly/Merge.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "macos/sources/described/assembly/PlatformMerge.h"
#include "macos/sources/described/facts/VersionFacts.h"

namespace macos::described {
namespace {

// The origin a keyed fact had in its file, or none.
template <typename Key>
Origin OriginIn(const std::map<Key, Origin>& origins, const Key& key) {
    auto found = origins.find(key);
    return found == origins.end() ? Origin{} : found->second;
}

// Records where an earlier statement of a fact stood when a later file replaces it with another
// value; nothing is kept when the values agree or the earlier one has no origin.
template <typename Key>
void NoteReplaced(std::map<Key, Origin>& replaced, const Key& key, const Origin& earlier,
                  bool differs) {
    if (differs && earlier.Given()) replaced[key] = earlier;
}

bool SameValue(const GestaltAnswer& a, const GestaltAnswer& b) {
    return a.response == b.response && a.result == b.result;
}
bool SameValue(const SystemFont& a, const SystemFont& b) {
    return a.family == b.family && a.name == b.name;
}
template <typename Value>
bool SameValue(const Value& a, const Value& b) {
    return a == b;
}

}  // namespace

void Merge(Imported& into, Imported later) {
    Machine& m = into.machine;
    Machine& l = later.machine;
    bool takeVersion =
        later.versionOrigin != VersionOrigin::None && later.versionOrigin >= into.versionOrigin;
    // The version an earlier file stated, to tell a later file's different one.
    std::map<OSType, std::pair<GestaltAnswer, Origin>> earlierVersion;
    if (takeVersion) {
        for (OSType selector : kVersionSelectors) {
            auto stated = m.gestalt.find(selector);
            if (stated != m.gestalt.end())
                earlierVersion[selector] = {stated->second, OriginIn(m.origins.gestalt, selector)};
            m.gestalt.erase(selector);
            m.origins.gestalt.erase(selector);
        }
        into.versionOrigin = later.versionOrigin;
    }
    for (auto& [selector, answer] : l.gestalt)
        if (!IsVersionSelector(selector) || takeVersion) {
            auto stated = m.gestalt.find(selector);
            auto version = earlierVersion.find(selector);
            if (stated != m.gestalt.end())
                NoteReplaced(m.origins.replacedGestalt, selector,
                             OriginIn(m.origins.gestalt, selector), !SameValue(stated->second, answer));
            else if (version != earlierVersion.end())
                NoteReplaced(m.origins.replacedGestalt, selector, version->second.second,
                             !SameValue(version->second.first, answer));
            m.gestalt[selector] = answer;
            m.origins.gestalt[selector] = OriginIn(l.origins.gestalt, selector);
        }
    // A later file's single fact replaces the earlier one, its origin with it.
    EachSingleFact([&m, &l](auto field, SingleFact fact) {
        if (!(l.*field)) return;
        if (m.*field)
            NoteReplaced(m.origins.replacedSingle, fact, m.origins.Of(fact),
                         !SameValue(*(m.*field), *(l.*field)));
        m.*field = std::move(l.*field);
        m.origins.Of(fact) = l.origins.Of(fact);
    });
    for (auto& [name, value] : l.sysctlIntegers) {
        auto stated = m.sysctlIntegers.find(name);
        if (stated != m.sysctlIntegers.end())
            NoteReplaced(m.origins.replacedSysctl, name, OriginIn(m.origins.sysctl, name),
                         stated->second != value);
        m.sysctlIntegers[name] = value;
        m.origins.sysctl[name] = OriginIn(l.origins.sysctl, name);
    }
    if (l.fileSystemRoot) m.fileSystemRoot = std::move(l.fileSystemRoot);
    for (auto& [path, bytes] : l.files) {
        m.files[path] = std::move(bytes);
        m.origins.files[path] = OriginIn(l.origins.files, path);
    }

    auto& entries = m.ioRegistry.entries;
    auto& laterEntries = l.ioRegistry.entries;
    if (entries.empty()) {
        // The first registry is taken whole (every reader names each entry of a file once): no
        // second list of every entry while it moves.
        entries = std::move(laterEntries);
        laterEntries.clear();
    }
    entries.reserve(entries.size() + laterEntries.size());
    std::unordered_map<std::string, size_t> byName;
    if (!laterEntries.empty())
        for (size_t i = 0; i < entries.size(); ++i) byName.emplace(entries[i].name, i);
    for (auto& entry : laterEntries) {
        auto same = byName.find(entry.name);
        if (same != byName.end()) {
            entries[same->second] = std::move(entry);
        } else {
            byName.emplace(entry.name, entries.size());
            entries.push_back(std::move(entry));
        }
    }
    if (l.ioRegistry.masterPortResult != KERN_SUCCESS)
        m.ioRegistry.masterPortResult = l.ioRegistry.masterPortResult;
    if (l.ioRegistry.matchingServicesResult != KERN_SUCCESS)
        m.ioRegistry.matchingServicesResult = l.ioRegistry.matchingServicesResult;

    if (!l.displays.empty()) m.displays = std::move(l.displays);
    if (l.mainDisplay != 0) m.mainDisplay = l.mainDisplay;
    if (!l.renderers.empty()) m.renderers = std::move(l.renderers);
    for (auto& [name, chain] : later.ioKitClasses) into.ioKitClasses[name] = std::move(chain);
    for (auto& warning : later.warnings) into.warnings.push_back(std::move(warning));
}

void FillGaps(Imported& into, Imported lossy) {
    Machine& m = into.machine;
    Machine& l = lossy.machine;
    if (lossy.versionOrigin != VersionOrigin::None && lossy.versionOrigin > into.versionOrigin) {
        for (OSType selector : kVersionSelectors) {
            m.gestalt.erase(selector);
            m.origins.gestalt.erase(selector);
        }
        for (OSType selector : kVersionSelectors) {
            auto answer = l.gestalt.find(selector);
            if (answer == l.gestalt.end()) continue;
            m.gestalt[selector] = answer->second;
            m.origins.gestalt[selector] = OriginIn(l.origins.gestalt, selector);
        }
        into.versionOrigin = lossy.versionOrigin;
    }
    // Selectors that one figure fills go as a group: a memory size or a clock that an exact
    // source states is not to be half replaced.
    constexpr OSType kGroups[][3] = {
        {FourCharCode("ramm"), FourCharCode("ram "), FourCharCode("lram")},
        {FourCharCode("mclk"), FourCharCode("pclk"), 0},
        {FourCharCode("bclm"), FourCharCode("bclk"), 0},
    };
    std::set<OSType> exactlyStated;
    for (const auto& [selector, answer] : m.gestalt) {
        exactlyStated.insert(selector);
        for (const auto& group : kGroups)
            if (std::find(std::begin(group), std::end(group), selector) != std::end(group))
                exactlyStated.insert(std::begin(group), std::end(group));
    }
    for (auto& [selector, answer] : l.gestalt)
        if (!IsVersionSelector(selector) && !exactlyStated.count(selector)) {
            m.gestalt[selector] = answer;
            m.origins.gestalt[selector] = OriginIn(l.origins.gestalt, selector);
        }
    for (auto& [name, value] : l.sysctlIntegers)
        if (m.sysctlIntegers.emplace(name, value).second)
            m.origins.sysctl[name] = OriginIn(l.origins.sysctl, name);
    EachSingleFact([&m, &l](auto field, SingleFact fact) {
        if (m.*field || !(l.*field)) return;
        m.*field = std::move(l.*field);
        m.origins.Of(fact) = l.origins.Of(fact);
    });
    TakeReportRegistry(m.ioRegistry.entries, std::move(l.ioRegistry.entries));
    if (m.displays.empty() && !l.displays.empty()) {
        m.displays = std::move(l.displays);
        m.mainDisplay = l.mainDisplay;
    }
    if (m.renderers.empty()) m.renderers = std::move(l.renderers);
    for (auto& warning : lossy.warnings) into.warnings.push_back(std::move(warning));
}

}  // namespace macos::described
