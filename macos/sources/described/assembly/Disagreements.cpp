/*
 * Compares the model and OS version each file gives with the first file that gave the same fact,
 * and words a warning where they differ. Check builds a Stated record per fact from the file's
 * machine, tests the file's own build against its own stated version, then looks each record up in
 * stated_. That list lives as long as the object, so one object must see all files of one Mac, in
 * order. AssembleMachine calls Check before Merge, which takes the file's contents by move.
 */
#include "macos/sources/described/assembly/Disagreements.h"

#include <algorithm>

#include "macos/sources/described/facts/BuildVersions.h"
#include "macos/sources/described/facts/MachineIdentity.h"

namespace macos::described {
namespace {

// A selector that is absent and one recorded with an error result both come back empty, so a
// failed answer never counts as a stated version.
std::optional<SInt32> Selector(const Machine& machine, OSType selector) {
    auto answer = machine.gestalt.find(selector);
    if (answer == machine.gestalt.end() || answer->second.result != noErr) return std::nullopt;
    return answer->second.response;
}

// "10.7" for 10.7.0, as the table and sw_vers write it.
std::string VersionText(const VersionNumbers& version) {
    // A zero bug-fix number is dropped, so {10, 7, 0} gives "10.7" and {10, 7, 4} gives "10.7.4".
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor);
    if (version.bugFix) text += "." + std::to_string(version.bugFix);
    return text;
}

// "FILE:LINE", or the file alone where no one line gives it.
std::string Where(const std::string& file, size_t line) {
    return line ? file + ":" + std::to_string(line) : file;
}

std::string BuildAgainstVersion(const std::string& build, const std::string& buildWhere,
                                const std::string& itsVersion, const std::string& versionWhere,
                                const std::string& stated) {
    return "the build " + build + " (" + buildWhere + ") is " + itsVersion + ", but " +
           versionWhere + " states " + stated;
}

}  // namespace

// Leaves the location and build fields empty; Check fills them for the OS version alone, and reads
// an empty one as not given.
Disagreements::Stated Disagreements::Fact(const std::string& file, const char* fact,
                                          const std::string& value, bool exact) {
    Stated stated;
    stated.file = file;
    stated.fact = fact;
    stated.value = value;
    stated.exact = exact;
    return stated;
}

void Disagreements::Check(const std::string& name, const Imported& file,
                          std::vector<std::string>& warnings) {
    std::vector<Stated> facts;
    // A serial number or UUID stated otherwise is another Mac, which the files are grouped by.
    if (auto model = PlatformText(file.machine, "model")) facts.push_back(Fact(name, "model", *model, true));
    auto major = Selector(file.machine, FourCharCode("sys1")), minor = Selector(file.machine, FourCharCode("sys2"));
    // The build a file states, where the table gives it one version.
    std::optional<VersionNumbers> ofBuild = file.build ? VersionOfBuild(file.build->build) : std::nullopt;
    std::string buildWhere = file.build ? Where(name, file.build->line) : std::string();
    if (file.versionOrigin != VersionOrigin::None && major && minor) {
        std::string version = std::to_string(*major) + "." + std::to_string(*minor);
        bool stated = file.versionOrigin == VersionOrigin::ProductVersion;
        bool exact = stated || file.versionOrigin == VersionOrigin::Build;
        auto bugFix = Selector(file.machine, FourCharCode("sys3"));
        // The bug-fix number joins only when the version was stated or came from a build. Unlike
        // VersionText this keeps a zero: 10, 7, 0 makes "10.7.0", marked exact.
        if (exact && bugFix) version += "." + std::to_string(*bugFix);
        Stated fact = Fact(name, "OS version", version, exact && bugFix);
        auto origin = file.machine.origins.gestalt.find(FourCharCode("sys1"));
        // With no recorded origin the line is 0, and Where then names the file alone.
        fact.where = Where(name, origin == file.machine.origins.gestalt.end() ? 0 : origin->second.line);
        if (stated) {
            // Both sides of the next test go through VersionText, so a bug-fix number that is zero
            // or absent reads the same on each.
            fact.statedVersion = VersionText({*major, *minor, bugFix.value_or(0)});
            // One file's build against its own stated version.
            if (ofBuild && VersionText(*ofBuild) != fact.statedVersion)
                warnings.push_back(BuildAgainstVersion(file.build->build, buildWhere,
                                                       VersionText(*ofBuild), fact.where,
                                                       fact.statedVersion));
        } else if (ofBuild && file.versionOrigin == VersionOrigin::Build) {
            // A record carries either a stated version or a build, never both; the choice of
            // message below rests on that.
            fact.build = file.build->build;
            fact.buildWhere = buildWhere;
            fact.buildVersion = VersionText(*ofBuild);
        }
        facts.push_back(std::move(fact));
    }
    for (const auto& fact : facts) {
        // Only the first record of each fact is kept, so later files are measured against it and
        // not against one another.
        auto earlier = std::find_if(stated_.begin(), stated_.end(),
                                    [&](const Stated& one) { return one.fact == fact.fact; });
        // Unless both are exact, one value may be the start of the other. The added dot keeps
        // whole numbers together: "10.7." starts "10.7.4.", but "10.1." does not start "10.15.".
        // Models are always exact and must be equal.
        if (earlier != stated_.end()) {
            // A version known to its minor number alone is compared as far as it goes.
            bool same = earlier->value == fact.value ||
                        (!(earlier->exact && fact.exact) &&
                         (earlier->value + ".").rfind(fact.value + ".", 0) == 0) ||
                        (!(earlier->exact && fact.exact) &&
                         (fact.value + ".").rfind(earlier->value + ".", 0) == 0);
            // A version from a build against one a file states names the build and both lines.
            if (!same && !earlier->build.empty() && !fact.statedVersion.empty())
                warnings.push_back(BuildAgainstVersion(earlier->build, earlier->buildWhere,
                                                       earlier->buildVersion, fact.where,
                                                       fact.statedVersion));
            else if (!same && !fact.build.empty() && !earlier->statedVersion.empty())
                warnings.push_back(BuildAgainstVersion(fact.build, fact.buildWhere,
                                                       fact.buildVersion, earlier->where,
                                                       earlier->statedVersion));
            else if (!same)
                warnings.push_back("the files disagree on the " + fact.fact + ": " + earlier->file +
                                   " says " + earlier->value + ", " + name + " says " + fact.value);
        } else {
            stated_.push_back(fact);
        }
    }
}

}  // namespace macos::described
