#include "macos/sources/described/assembly/Disagreements.h"

#include <algorithm>

#include "macos/sources/described/facts/MachineIdentity.h"

namespace macos::described {
namespace {

std::optional<SInt32> Selector(const Machine& machine, OSType selector) {
    auto answer = machine.gestalt.find(selector);
    if (answer == machine.gestalt.end() || answer->second.result != noErr) return std::nullopt;
    return answer->second.response;
}

}  // namespace

void Disagreements::Check(const std::string& name, const Imported& file,
                          std::vector<std::string>& warnings) {
    std::vector<Stated> facts;
    // A serial number or UUID stated otherwise is another Mac, which the files are grouped by.
    if (auto model = PlatformText(file.machine, "model")) facts.push_back({name, "model", *model, true});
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
