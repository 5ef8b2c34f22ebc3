#include "macos/sources/described/formats/SwVersText.h"

#include "macos/sources/described/formats/TextLines.h"
#include "macos/sources/described/facts/BuildVersions.h"
#include "macos/sources/described/facts/VersionFacts.h"

namespace macos::described {
namespace {

// "Label:<blanks>value"; false for a line of another form.
bool SplitLabel(std::string_view line, std::string_view& label, std::string_view& value) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    label = line.substr(0, colon);
    for (char c : label)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    value = TrimBlanks(line.substr(colon + 1));
    return true;
}

}  // namespace

bool LooksLikeSwVers(std::string_view text) {
    NumberedLines lines(text);
    std::string_view line, label, value;
    while (lines.Next(line)) {
        if (TrimBlanks(line).empty()) continue;
        return SplitLabel(line, label, value) &&
               (label == "ProductName" || label == "ProductVersion");
    }
    return false;
}

Imported ReadSwVers(std::string_view text) {
    Imported out;
    NumberedLines lines(text);
    std::string_view line, label, value;
    while (lines.Next(line)) {
        if (TrimBlanks(line).empty()) continue;
        if (!SplitLabel(line, label, value)) {
            out.warnings.push_back({lines.number(), "not a sw_vers line, skipped"});
            continue;
        }
        if (label == "BuildVersion" && !value.empty()) {
            out.build = StatedBuild{std::string(value), lines.number()};
            continue;
        }
        // ProductName and ProductVersionExtra name nothing the model holds.
        if (label != "ProductVersion") continue;
        auto version = ParseProductVersion(value);
        if (!version) {
            out.warnings.push_back({lines.number(), "ProductVersion \"" +
                                                        Excerpt(value) +
                                                        "\" cannot be read, skipped"});
            continue;
        }
        SetVersionSelectors(out.machine, *version);
        out.versionOrigin = VersionOrigin::ProductVersion;
        for (const auto& [selector, answer] : out.machine.gestalt)
            out.machine.origins.gestalt[selector] = AtLine(lines.number());
    }
    // Only a sw_vers without a ProductVersion takes the build's version.
    VersionFromBuild(out);
    return out;
}

}  // namespace macos::described
