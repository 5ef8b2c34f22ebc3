#include "macos/sources/described/assembly/Import.h"

#include "macos/sources/described/assembly/CaptureFiles.h"
#include "macos/sources/described/assembly/Disagreements.h"
#include "macos/sources/described/assembly/FoldedWarnings.h"
#include "macos/sources/described/assembly/Merge.h"
#include "macos/sources/described/assembly/PlatformMerge.h"
#include "macos/sources/described/assembly/ReportFolder.h"
#include "macos/sources/described/facts/OriginStamps.h"
#include "macos/sources/described/formats/Formats.h"

namespace macos::described {

Imported ReadDescription(std::string_view text, const ClassChains& extraClasses) {
    const CaptureFormat* format = FindFormat(text);
    if (!format) {
        Imported out;
        out.error = SourceWarning{0,
                                  "not a machine file, nor ioreg, sysctl, sw_vers, vm_stat or "
                                  "System Profiler output"};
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

LoadedMachine LoadMachineFiles(const std::vector<std::string>& paths) {
    LoadedMachine loaded;
    auto where = [](const std::string& path, size_t line) {
        return line ? path + ":" + std::to_string(line) : path;
    };
    // The files to read, each with whether a folder brought it (then a file that cannot be read
    // is passed over with a warning instead of stopping the load).
    struct Source {
        std::string path, text;
        bool inFolder = false;
    };
    std::vector<Source> sources;
    size_t held = 0;
    auto tooMany = [&loaded]() {
        loaded.error = "more than " + std::to_string(kMostFiles) + " machine files";
    };
    auto tooLarge = [&loaded](const std::string& path) {
        loaded.error = path + ": the files together are " + LargerThan(kMostLoadBytes);
    };
    for (const auto& path : paths) {
        // "-" is standard input even where a folder of that name stands in the working folder.
        if (path != kStandardInputName && IsFolderOrArchive(path)) {
            FolderContents folder = ReadCaptureFolder(
                path, [](std::string_view start) { return FormatOf(start) != Format::Unknown; },
                FolderLimits{kMostFileBytes, kMostFiles - sources.size(), kMostLoadBytes - held});
            if (folder.error) {
                loaded.error = path + ": " + *folder.error;
                return loaded;
            }
            // The folder's reading held to the files and bytes the load has left.
            for (auto& warning : folder.warnings) loaded.warnings.push_back(std::move(warning));
            for (auto& file : folder.files) {
                held += file.text.size();
                sources.push_back({std::move(file.path), std::move(file.text), true});
            }
            continue;
        }
        if (sources.size() == kMostFiles) return tooMany(), loaded;
        std::string reason;
        auto text = path == kStandardInputName ? ReadBoundedStandardInput(kMostFileBytes, reason)
                                               : ReadBoundedFile(path, reason);
        if (!text) {
            loaded.error = path + ": cannot be read: " + reason;
            return loaded;
        }
        held += text->size();
        if (held > kMostLoadBytes) return tooLarge(path), loaded;
        sources.push_back({path, std::move(*text), false});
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
    Imported exact, lossy;
    Disagreements disagreements;
    size_t taken = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        Imported one = read[i] ? std::move(*read[i]) : ReadDescription(source.text, classes);
        if (one.error) {
            std::string reason = where(source.path, one.error->line) + ": " + one.error->message;
            if (!source.inFolder) {
                loaded.error = reason;
                return loaded;
            }
            loaded.warnings.push_back(reason + "; skipped");
            continue;
        }
        // Any JSON object reads as a machine file; in a folder, one that names nothing a machine
        // file holds is some other program's file.
        if (source.inFolder && !StatesAnyFact(one) && !one.warnings.empty()) continue;
        for (auto& line : FoldWarnings(source.path, one.warnings)) loaded.warnings.push_back(std::move(line));
        disagreements.Check(source.path, one, loaded.warnings);
        one.warnings.clear();
        ++taken;
        StampSource(one.machine, uint32_t(i), FindFormat(source.text)->origins);
        Merge(one.lossy ? lossy : exact, std::move(one));
    }
    if (taken == 0) {
        std::string named;
        for (const auto& path : paths) named += (named.empty() ? "" : ", ") + path;
        loaded.error = named + ": holds no machine file nor any capture of a known format";
        return loaded;
    }
    FillGaps(exact, std::move(lossy));
    KeepCapturedPlatform(exact.machine);
    loaded.machine = std::move(exact.machine);
    for (const auto& source : sources) loaded.machine.origins.sources.push_back(source.path);
    loaded.ioKitClasses = std::move(exact.ioKitClasses);
    return loaded;
}

}  // namespace macos::described
