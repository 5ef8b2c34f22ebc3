#include "macos/sources/described/assembly/Disagreements.h"

#include <algorithm>

#include "macos/sources/described/facts/PlatformEntry.h"

namespace macos::described {
namespace {

// The first platform expert device's property as text: a string, or data up to its first NUL.
std::optional<std::string> PlatformText(const Machine& machine, const std::string& key) {
    for (const auto& entry : machine.ioRegistry.entries) {
        if (!IsPlatform(entry)) continue;
        const plist::Node* value = FindProperty(entry, key);
        if (!value) return std::nullopt;
        if (value->kind() == plist::Node::Kind::String && !value->text().empty())
            return std::string(value->text());
        if (value->kind() == plist::Node::Kind::Data) {
            std::string text(value->bytes().substr(0, value->bytes().find('\0')));
            if (!text.empty()) return text;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SInt32> Selector(const Machine& machine, OSType selector) {
    auto answer = machine.gestalt.find(selector);
    if (answer == machine.gestalt.end() || answer->second.result != noErr) return std::nullopt;
    return answer->second.response;
}

}  // namespace

void Disagreements::Check(const std::string& name, const Imported& file,
                          std::vector<std::string>& warnings) {
    std::vector<Stated> facts;
    struct Property {
        const char* fact;
        const char* key;
    };
    for (const Property& property : {Property{"model", "model"},
                                     Property{"serial number", "IOPlatformSerialNumber"},
                                     Property{"UUID", "IOPlatformUUID"}})
        if (auto value = PlatformText(file.machine, property.key))
            facts.push_back({name, property.fact, *value, true});
    auto major = Selector(file.machine, FourCharCode("sys1")), minor = Selector(file.machine, FourCharCode("sys2"));
    if (file.versionOrigin != VersionOrigin::None && major && minor) {
        std::string version = std::to_string(*major) + "." + std::to_string(*minor);
        bool exact = file.versionOrigin == VersionOrigin::ProductVersion;
        auto bugFix = Selector(file.machine, FourCharCode("sys3"));
        if (exact && bugFix) version += "." + std::to_string(*bugFix);
        facts.push_back({name, "OS version", version, exact && bugFix});
    }
    for (const auto& fact : facts) {
        auto earlier = std::find_if(stated_.begin(), stated_.end(),
                                    [&](const Stated& one) { return one.fact == fact.fact; });
        if (earlier != stated_.end()) {
            // A version known to its minor number alone is compared as far as it goes.
            bool same = earlier->value == fact.value ||
                        (!(earlier->exact && fact.exact) &&
                         (earlier->value + ".").rfind(fact.value + ".", 0) == 0) ||
                        (!(earlier->exact && fact.exact) &&
                         (fact.value + ".").rfind(earlier->value + ".", 0) == 0);
            if (!same)
                warnings.push_back("the files disagree on the " + fact.fact + ": " + earlier->file +
                                   " says " + earlier->value + ", " + name + " says " + fact.value);
        } else {
            stated_.push_back(fact);
        }
    }
}

}  // namespace macos::described
