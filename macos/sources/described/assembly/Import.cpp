#include "macos/sources/described/assembly/Import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <set>
#include <unordered_map>

#include "macos/files/PathBelow.h"
#include "macos/sources/described/assembly/BoundedRead.h"
#include "macos/sources/described/assembly/Disagreements.h"
#include "macos/sources/described/assembly/FoldedWarnings.h"
#include "macos/sources/described/formats/IoregText.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/facts/OriginStamps.h"
#include "macos/sources/described/assembly/ReportFolder.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerText.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"
#include "macos/sources/described/formats/SystemReport/SystemReport.h"
#include "macos/sources/described/assembly/PlatformMerge.h"
#include "macos/sources/described/assembly/StandardInput.h"
#include "macos/sources/described/formats/SwVersText.h"
#include "macos/sources/described/formats/SysctlText.h"
#include "macos/sources/described/facts/VersionFacts.h"
#include "macos/sources/described/formats/VmStatText.h"

namespace macos::described {
namespace {

constexpr OSType kVersionSelectors[] = {FourCharCode("sys1"), FourCharCode("sys2"),
                                        FourCharCode("sys3"), FourCharCode("sysv")};

bool IsVersionSelector(OSType selector) {
    for (OSType s : kVersionSelectors)
        if (s == selector) return true;
    return false;
}

// An ioreg dump as facts: its entries and displays, the first display as the main one, the
// console user's names, and the release its kernel's Darwin version names.
Imported FromIoreg(IoregDump dump) {
    Imported out;
    out.machine.ioRegistry.entries = std::move(dump.entries);
    out.machine.displays = std::move(dump.displays);
    // Inferred: the main display is the one with the menu bar, which Mac OS X lists first.
    if (!out.machine.displays.empty()) out.machine.mainDisplay = out.machine.displays.front().id;
    out.machine.userShortName = std::move(dump.consoleShortName);
    out.machine.userFullName = std::move(dump.consoleFullName);
    FactOrigins& origins = out.machine.origins;
    if (out.machine.userShortName) origins.Of(SingleFact::UserShortName) = AtLine(dump.consoleLine);
    if (out.machine.userFullName) origins.Of(SingleFact::UserFullName) = AtLine(dump.consoleLine);
    if (dump.darwinMajor)
        if (auto version = FromDarwinMajor(*dump.darwinMajor)) {
            SetVersionSelectors(out.machine, *version);
            out.versionOrigin = VersionOrigin::DarwinMajor;
            for (OSType selector : kVersionSelectors)
                if (out.machine.gestalt.count(selector))
                    origins.gestalt[selector] = AtLine(dump.versionLine);
        }
    out.warnings = std::move(dump.warnings);
    return out;
}

// The origin a keyed fact had in its file, or none.
template <typename Key>
Origin OriginIn(const std::map<Key, Origin>& origins, const Key& key) {
    auto found = origins.find(key);
    return found == origins.end() ? Origin{} : found->second;
}

}  // namespace

bool StatesAnyFact(const Imported& imported) {
    const Machine& m = imported.machine;
    const IORegistryModel& io = m.ioRegistry;
    return !m.gestalt.empty() || m.pageSize || m.freePages || !m.sysctlIntegers.empty() ||
           m.mpProcessors || m.currentProcessorMHz || m.maximumProcessorMHz ||
           m.minimumProcessorMHz || m.userFullName || m.userShortName || m.computerName ||
           m.hostName || m.fileSystemRoot || !m.files.empty() || !io.entries.empty() ||
           io.masterPortResult != KERN_SUCCESS || io.matchingServicesResult != KERN_SUCCESS ||
           !m.displays.empty() || m.mainDisplay != 0 || !m.renderers.empty() || m.systemFont ||
           !imported.ioKitClasses.empty();
}

Format FormatOf(std::string_view text) {
    if (LooksLikeSystemProfilerXml(text)) return Format::SystemProfilerXml;
    if (LooksLikeMachineFile(text)) return Format::MachineFile;
    if (LooksLikeVmStat(text)) return Format::VmStat;
    if (LooksLikeSwVers(text)) return Format::SwVers;
    if (LooksLikeIoreg(text)) return Format::Ioreg;
    if (LooksLikeSysctl(text)) return Format::Sysctl;
    if (LooksLikeSystemProfilerText(text)) return Format::SystemProfilerText;
    return Format::Unknown;
}

Imported ReadDescription(std::string_view text, const ClassChains& extraClasses) {
    Imported out;
    Format format = FormatOf(text);
    switch (format) {
        case Format::MachineFile:
            out = ReadMachineFile(text);
            if (!out.error) {
                // A machine file that states sys1..sys3 or sysv states the version exactly.
                for (OSType selector : kVersionSelectors)
                    if (out.machine.gestalt.count(selector))
                        out.versionOrigin = VersionOrigin::ProductVersion;
            }
            break;
        case Format::Ioreg:
            out = FromIoreg(ReadIoreg(text, extraClasses));
            break;
        case Format::Sysctl:
            out = ReadSysctl(text);
            break;
        case Format::SwVers:
            out = ReadSwVers(text);
            break;
        case Format::VmStat:
            out = ReadVmStat(text);
            break;
        case Format::SystemProfilerText:
            out = FromSystemReport(ReadSystemProfilerText(text));
            break;
        case Format::SystemProfilerXml:
            out = FromSystemReport(ReadSystemProfilerXml(text));
            break;
        case Format::Unknown:
            out.error = SourceWarning{0,
                                      "not a machine file, nor ioreg, sysctl, sw_vers, vm_stat or "
                                      "System Profiler output"};
            return out;
    }
    // A machine file that states nothing describes a machine on which every query fails, and
    // says so on purpose; a capture of which nothing could be read says nothing at all.
    if (!out.error && format != Format::MachineFile && !StatesAnyFact(out)) {
        size_t line = out.warnings.empty() ? 0 : out.warnings.front().line;
        out.error = SourceWarning{line, "nothing in it can be read as a fact of the machine"};
    }
    if (out.error) {
        out.machine = Machine{};
        out.warnings.clear();
    }
    return out;
}

void Merge(Imported& into, Imported later) {
    Machine& m = into.machine;
    Machine& l = later.machine;
    bool takeVersion =
        later.versionOrigin != VersionOrigin::None && later.versionOrigin >= into.versionOrigin;
    if (takeVersion) {
        for (OSType selector : kVersionSelectors) {
            m.gestalt.erase(selector);
            m.origins.gestalt.erase(selector);
        }
        into.versionOrigin = later.versionOrigin;
    }
    for (auto& [selector, answer] : l.gestalt)
        if (!IsVersionSelector(selector) || takeVersion) {
            m.gestalt[selector] = answer;
            m.origins.gestalt[selector] = OriginIn(l.origins.gestalt, selector);
        }
    // A later file's single fact replaces the earlier one, its origin with it.
    EachSingleFact([&m, &l](auto field, SingleFact fact) {
        if (!(l.*field)) return;
        m.*field = std::move(l.*field);
        m.origins.Of(fact) = l.origins.Of(fact);
    });
    for (auto& [name, value] : l.sysctlIntegers) {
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

std::optional<std::string> ReadBoundedFile(const std::string& path, std::string& error) {
    // Only a regular file is read, and no more than the limit: its type is checked on a
    // descriptor that opens nothing, so a FIFO or a device named here is never opened at all.
    int named = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (named < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status;
    if (::fstat(named, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        ::close(named);
        return std::nullopt;
    }
    if (uint64_t(status.st_size) > kMostFileBytes) {
        error = LargerThan(kMostFileBytes);
        ::close(named);
        return std::nullopt;
    }
    int fd = ReopenForReading(named);
    ::close(named);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // The file may grow while it is read; the limit holds all the same.
    std::string text;
    bool readAll = ReadUpTo(fd, text, kMostFileBytes + 1);
    int reason = errno;
    ::close(fd);
    if (!readAll || text.size() > kMostFileBytes) {
        error = readAll ? LargerThan(kMostFileBytes) : std::strerror(reason);
        return std::nullopt;
    }
    return text;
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
        if (path != kStandardInputName && IsFolder(path)) {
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
        StampSource(one.machine, uint32_t(i),
                    FormatOf(source.text) == Format::MachineFile ? OriginKind::MachineFile
                                                                 : OriginKind::CaptureLine);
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
