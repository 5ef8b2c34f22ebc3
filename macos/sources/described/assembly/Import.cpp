#include "macos/sources/described/assembly/Import.h"

#include <algorithm>

#include "macos/sources/described/assembly/CaptureFiles.h"
#include "macos/sources/described/assembly/Disagreements.h"
#include "macos/sources/described/assembly/FoldedWarnings.h"
#include "macos/sources/described/assembly/Merge.h"
#include "macos/sources/described/assembly/PlatformMerge.h"
#include "macos/sources/described/assembly/ReportFolder.h"
#include "macos/sources/described/facts/OriginStamps.h"
#include "macos/sources/described/formats/Formats.h"
#include "macos/sources/described/formats/TextEncoding.h"

namespace macos::described {

Imported ReadDescription(std::string_view text, const ClassChains& extraClasses) {
    const CaptureFormat* format = FindFormat(text);
    if (!format) {
        Imported out;
        out.error = NoFormatReason(text);
        return out;
    }
    Imported out = format->read(text, extraClasses);
    // A machine file that states nothing describes a machine on which every query fails, and
    // says so on purpose; a capture of which nothing could be read says nothing at all.
    if (!out.error && format->format != Format::MachineFile && !StatesAnyFact(out)) {
        size_t line = out.warnings.empty() ? 0 : out.warnings.front().line;
        out.error = SourceWarning{line, "nothing in it can be read as a fact of the machine"};
    }
    if (out.error) {
        out.machine = Machine{};
        out.warnings.clear();
    }
    return out;
}

namespace {

// The folder a path stands in: what comes before its last "/" ("" for none).
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool Below(const std::string& path, const std::string& folder) {
    return folder.empty() || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

}  // namespace

CaptureSet ReadCaptures(const std::vector<std::string>& paths, int depth) {
    CaptureSet set;
    auto where = [](const std::string& path, size_t line) {
        return line ? path + ":" + std::to_string(line) : path;
    };
    // The files to read, each with whether a folder brought it (then a file that cannot be read
    // is passed over with a warning instead of stopping the load).
    struct Source {
        std::string path, text;
        bool inFolder = false;
        // What the decoding of its bytes met, said before its capture.
        std::optional<std::string> decodingNote;
    };
    std::vector<Source> sources;
    // Notes met while the files are gathered stand before the first capture.
    auto note = [&set](std::string line) { set.notes.push_back({0, std::move(line)}); };
    size_t held = 0;
    // A file's bytes become the UTF-8 text its reader reads here, once (TextEncoding.h); false
    // for an encoding that is not read, with the reason.
    auto decode = [&where](Source& source, std::string& refused) {
        TextDecoding met = ToCaptureText(source.text);
        if (met.refused) {
            refused = source.path + ": " + *met.refused;
            return false;
        }
        if (met.badUnits)
            source.decodingNote = where(source.path, met.firstBadLine) + ": " +
                                  std::to_string(met.badUnits) +
                                  (met.badUnits == 1 ? " UTF-16 unit that is no character, read"
                                                     : " UTF-16 units that are no character, each read") +
                                  " as U+FFFD";
        return true;
    };
    auto tooMany = [&set]() {
        set.error = "more than " + std::to_string(kMostFiles) + " machine files";
    };
    auto tooLarge = [&set](const std::string& path) {
        set.error = path + ": the files together are " + LargerThan(kMostLoadBytes);
    };
    for (const auto& path : paths) {
        // "-" is standard input even where a folder of that name stands in the working folder.
        if (path != kStandardInputName && IsFolderOrArchive(path)) {
            FolderContents folder = ReadCaptureFolder(
                path, [](std::string_view start) { return FormatOfBytes(start) != Format::Unknown; },
                FolderLimits{kMostFileBytes, kMostFiles - sources.size(), kMostLoadBytes - held, depth});
            if (folder.error) {
                set.error = path + ": " + *folder.error;
                return set;
            }
            // The folder's reading held to the files and bytes the load has left.
            set.unreadable += folder.warnings.size();
            set.passedOver += folder.passedOver;
            for (auto& warning : folder.warnings) note(std::move(warning));
            for (auto& file : folder.files) {
                held += file.text.size();
                Source source{std::move(file.path), std::move(file.text), true, std::nullopt};
                // Its first bytes were of a known format, so a refusal here is rare: it is
                // passed over as a file of no known format is.
                std::string refused;
                if (!decode(source, refused)) {
                    ++set.passedOver;
                    continue;
                }
                sources.push_back(std::move(source));
            }
            continue;
        }
        if (sources.size() == kMostFiles) return tooMany(), set;
        std::string reason;
        auto text = path == kStandardInputName ? ReadBoundedStandardInput(kMostFileBytes, reason)
                                               : ReadBoundedFile(path, reason);
        if (!text) {
            set.error = path + ": cannot be read: " + reason;
            return set;
        }
        held += text->size();
        if (held > kMostLoadBytes) return tooLarge(path), set;
        Source source{path, std::move(*text), false, std::nullopt};
        std::string refused;
        if (!decode(source, refused)) {
            set.error = std::move(refused);
            return set;
        }
        sources.push_back(std::move(source));
    }

    // Class chains from machine files serve every ioreg file, wherever it stands in the list.
    std::vector<std::optional<Imported>> read(sources.size());
    ClassChains classes;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (FormatOf(sources[i].text) != Format::MachineFile) continue;
        read[i] = ReadDescription(sources[i].text);
        if (read[i]->error) continue;
        for (const auto& [name, chain] : read[i]->ioKitClasses) classes[name] = chain;
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        Source& source = sources[i];
        Imported one = read[i] ? std::move(*read[i]) : ReadDescription(source.text, classes);
        const CaptureFormat* format = FindFormat(source.text);
        // What the text stated is in `one` now; its bytes are no longer needed.
        std::string().swap(source.text);
        if (one.error) {
            std::string reason = where(source.path, one.error->line) + ": " + one.error->message;
            if (!source.inFolder) {
                set.error = reason;
                return set;
            }
            ++set.unreadable;
            set.notes.push_back({set.captures.size(), reason + "; skipped"});
            continue;
        }
        // A file that states two Macs is of neither: what it says of each cannot be told apart.
        if (!one.identityConflicts.empty()) {
            const IdentityConflict& conflict = one.identityConflicts.front();
            std::string first = where(source.path, conflict.firstLine) + ": " + conflict.fact + " " + conflict.first;
            std::string second = where(source.path, conflict.secondLine) + ": " + conflict.fact + " " + conflict.second;
            auto line = [](size_t at) { return at ? "line " + std::to_string(at) : std::string("one place"); };
            ++set.unreadable;
            set.notes.push_back({set.captures.size(),
                                 source.path + ": states 2 different Macs, " + line(conflict.firstLine) +
                                     " the " + conflict.fact + " " + conflict.first + " and " +
                                     line(conflict.secondLine) + " " + conflict.second + "; skipped"});
            set.twoMacs.push_back({source.path, {first, second}});
            continue;
        }
        // Any JSON object reads as a machine file; in a folder, one that names nothing a machine
        // file holds is some other program's file.
        if (source.inFolder && !StatesAnyFact(one) && !one.warnings.empty()) {
            ++set.passedOver;
            continue;
        }
        if (source.decodingNote) set.notes.push_back({set.captures.size(), std::move(*source.decodingNote)});
        Capture capture;
        capture.path = source.path;
        capture.origins = format->origins;
        capture.identity = IdentityOf(one.machine);
        capture.warnings = FoldWarnings(source.path, one.warnings);
        one.warnings.clear();
        capture.imported = std::move(one);
        set.captures.push_back(std::move(capture));
    }
    if (set.captures.empty()) {
        std::string named;
        for (const auto& path : paths) named += (named.empty() ? "" : ", ") + path;
        // Nothing read, and something could not be: the error names the first such file and
        // its reason, and counts the others.
        if (set.unreadable && !set.notes.empty())
            set.error = set.notes.front().line +
                        (set.notes.size() > 1
                             ? " (and " + std::to_string(set.notes.size() - 1) + " more in " + named + ")"
                             : "");
        else
            set.error = named + ": holds no machine file nor any capture of a known format";
        set.noCapture = true;
    }
    return set;
}

MacGroups GroupByMac(const CaptureSet& set, Nearest nearest) {
    MacGroups groups;
    const auto& captures = set.captures;
    std::vector<size_t> unidentified;
    for (size_t i = 0; i < captures.size(); ++i) {
        const MachineIdentity& identity = captures[i].identity;
        if (!identity.Stated()) {
            unidentified.push_back(i);
            continue;
        }
        // The first Mac it shares a fact with, else the one Mac it contradicts in nothing; else
        // (it contradicts every Mac, or could be any of several) it is one more Mac.
        size_t mac = 0;
        while (mac < groups.macs.size() && !groups.identities[mac].Same(identity)) ++mac;
        if (mac == groups.macs.size()) {
            std::vector<size_t> fits;
            for (size_t other = 0; other < groups.macs.size(); ++other)
                if (!groups.identities[other].Differs(identity)) fits.push_back(other);
            if (fits.size() == 1) mac = fits.front();
        }
        if (mac == groups.macs.size()) {
            groups.macs.emplace_back();
            groups.identities.emplace_back();
        }
        groups.macs[mac].push_back(i);
        groups.identities[mac].Add(identity);
    }
    // The Macs whose identified captures stand below the folder.
    auto macsBelow = [&](const std::string& folder) {
        std::vector<size_t> found;
        for (size_t mac = 0; mac < groups.macs.size(); ++mac)
            for (size_t i : groups.macs[mac])
                if (Below(captures[i].path, folder)) {
                    found.push_back(mac);
                    break;
                }
        return found;
    };
    if (groups.macs.empty() && !unidentified.empty()) {
        // Nothing in the set says which Mac it is: the captures are of one Mac, unnamed.
        groups.macs.push_back(unidentified);
        groups.identities.emplace_back();
        return groups;
    }
    for (size_t i : unidentified) {
        std::vector<size_t> candidates;
        if (nearest == Nearest::WholeSet) {
            for (size_t mac = 0; mac < groups.macs.size(); ++mac) candidates.push_back(mac);
        } else {
            // Up from its own folder to the first that holds any Mac's identified captures.
            std::string folder = FolderOf(captures[i].path);
            for (;;) {
                candidates = macsBelow(folder);
                if (!candidates.empty() || folder.empty()) break;
                folder = FolderOf(folder);
            }
        }
        if (candidates.size() == 1)
            groups.macs[candidates.front()].push_back(i);
        else
            groups.ofNone.push_back(i);
    }
    for (auto& members : groups.macs) std::sort(members.begin(), members.end());
    return groups;
}

LoadedMachine AssembleMachine(CaptureSet& set, const std::vector<size_t>& members) {
    LoadedMachine loaded;
    size_t noted = 0;
    auto notesBefore = [&](size_t index) {
        for (; noted < set.notes.size() && set.notes[noted].before <= index; ++noted)
            loaded.warnings.push_back(set.notes[noted].line);
    };
    Imported exact, lossy;
    Disagreements disagreements;
    for (size_t k = 0; k < members.size(); ++k) {
        Capture& capture = set.captures[members[k]];
        notesBefore(members[k]);
        for (auto& line : capture.warnings) loaded.warnings.push_back(std::move(line));
        disagreements.Check(capture.path, capture.imported, loaded.warnings);
        StampSource(capture.imported.machine, uint32_t(k), capture.origins);
        Imported& into = capture.imported.lossy ? lossy : exact;
        Merge(into, std::move(capture.imported));
    }
    notesBefore(set.captures.size());
    FillGaps(exact, std::move(lossy));
    KeepCapturedPlatform(exact.machine);
    loaded.machine = std::move(exact.machine);
    for (size_t index : members) loaded.machine.origins.sources.push_back(set.captures[index].path);
    loaded.ioKitClasses = std::move(exact.ioKitClasses);
    return loaded;
}

LoadedMachine LoadMachineFiles(const std::vector<std::string>& paths) {
    CaptureSet set = ReadCaptures(paths);
    LoadedMachine loaded;
    if (!set.twoMacs.empty()) {
        // Never one machine made of two, even within one file.
        const CaptureSet::TwoMacs& file = set.twoMacs.front();
        loaded.error = file.path + ": the file is of 2 different Macs (reports of two pasted into one?); "
                                   "give each its own file";
        loaded.errorDetails = file.macs;
        return loaded;
    }
    if (set.error) {
        loaded.error = std::move(set.error);
        return loaded;
    }
    MacGroups groups = GroupByMac(set, Nearest::WholeSet);
    if (groups.macs.size() > 1) {
        // Never one machine made of two: each Mac is named by its first identified file.
        std::string named;
        for (const auto& path : paths) named += (named.empty() ? "" : ", ") + path;
        loaded.error = named + ": the files are of " + std::to_string(groups.macs.size()) +
                       " different Macs; give each its own files, or answer them Mac by Mac "
                       "with --fleet";
        for (size_t mac = 0; mac < groups.macs.size(); ++mac) {
            size_t first = groups.macs[mac].front();
            for (size_t i : groups.macs[mac])
                if (set.captures[i].identity.Stated()) {
                    first = i;
                    break;
                }
            loaded.errorDetails.push_back(set.captures[first].path + ": " +
                                          groups.identities[mac].Text());
        }
        for (size_t i : groups.ofNone)
            loaded.errorDetails.push_back(set.captures[i].path +
                                          ": states no Mac of its own, and so belongs to none");
        return loaded;
    }
    return AssembleMachine(set, groups.macs.front());
}

}  // namespace macos::described
