#include "macos/described/Import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "macos/PathBelow.h"
#include "macos/described/IoregText.h"
#include "macos/described/MachineFile.h"
#include "macos/described/SwVersText.h"
#include "macos/described/SysctlText.h"
#include "macos/described/VersionFacts.h"
#include "macos/described/VmStatText.h"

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
    if (dump.darwinMajor)
        if (auto version = FromDarwinMajor(*dump.darwinMajor)) {
            SetVersionSelectors(out.machine, *version);
            out.versionOrigin = VersionOrigin::DarwinMajor;
        }
    out.warnings = std::move(dump.warnings);
    return out;
}

template <typename T>
void Take(std::optional<T>& into, std::optional<T>& later) {
    if (later) into = std::move(later);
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
    if (LooksLikeMachineFile(text)) return Format::MachineFile;
    if (LooksLikeVmStat(text)) return Format::VmStat;
    if (LooksLikeSwVers(text)) return Format::SwVers;
    if (LooksLikeIoreg(text)) return Format::Ioreg;
    if (LooksLikeSysctl(text)) return Format::Sysctl;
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
        case Format::Unknown:
            out.error = SourceWarning{
                0, "not a machine file, nor ioreg, sysctl, sw_vers or vm_stat output"};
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
        for (OSType selector : kVersionSelectors) m.gestalt.erase(selector);
        into.versionOrigin = later.versionOrigin;
    }
    for (auto& [selector, answer] : l.gestalt)
        if (!IsVersionSelector(selector) || takeVersion) m.gestalt[selector] = answer;
    Take(m.pageSize, l.pageSize);
    Take(m.freePages, l.freePages);
    for (auto& [name, value] : l.sysctlIntegers) m.sysctlIntegers[name] = value;
    Take(m.mpProcessors, l.mpProcessors);
    Take(m.currentProcessorMHz, l.currentProcessorMHz);
    Take(m.maximumProcessorMHz, l.maximumProcessorMHz);
    Take(m.minimumProcessorMHz, l.minimumProcessorMHz);
    Take(m.userFullName, l.userFullName);
    Take(m.userShortName, l.userShortName);
    Take(m.computerName, l.computerName);
    Take(m.hostName, l.hostName);
    Take(m.fileSystemRoot, l.fileSystemRoot);
    for (auto& [path, bytes] : l.files) m.files[path] = std::move(bytes);

    auto& entries = m.ioRegistry.entries;
    std::unordered_map<std::string, size_t> byName;
    for (size_t i = 0; i < entries.size(); ++i) byName.emplace(entries[i].name, i);
    for (auto& entry : l.ioRegistry.entries) {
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
    Take(m.systemFont, l.systemFont);
    for (auto& [name, chain] : later.ioKitClasses) into.ioKitClasses[name] = std::move(chain);
    for (auto& warning : later.warnings) into.warnings.push_back(std::move(warning));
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
        error = "larger than " + std::to_string(kMostFileBytes / (1024 * 1024)) + " MiB";
        ::close(named);
        return std::nullopt;
    }
    int fd = ReopenForReading(named);
    ::close(named);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        // The file may grow while it is read; the limit holds all the same.
        if (text.size() + size_t(got) > kMostFileBytes) {
            error = "larger than " + std::to_string(kMostFileBytes / (1024 * 1024)) + " MiB";
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    return text;
}

LoadedMachine LoadMachineFiles(const std::vector<std::string>& paths) {
    LoadedMachine loaded;
    auto where = [](const std::string& path, size_t line) {
        return line ? path + ":" + std::to_string(line) : path;
    };
    if (paths.size() > kMostFiles) {
        loaded.error = "more than " + std::to_string(kMostFiles) + " machine files";
        return loaded;
    }
    std::vector<std::string> texts;
    size_t held = 0;
    for (const auto& path : paths) {
        std::string reason;
        auto text = ReadBoundedFile(path, reason);
        if (!text) {
            loaded.error = path + ": cannot be read: " + reason;
            return loaded;
        }
        held += text->size();
        if (held > kMostLoadBytes) {
            loaded.error = path + ": the files together are larger than " +
                           std::to_string(kMostLoadBytes / (1024 * 1024)) + " MiB";
            return loaded;
        }
        texts.push_back(std::move(*text));
    }
    // Class chains from machine files serve every ioreg file, wherever it stands in the list.
    std::vector<std::optional<Imported>> machineFiles(texts.size());
    ClassChains classes;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (FormatOf(texts[i]) != Format::MachineFile) continue;
        machineFiles[i] = ReadDescription(texts[i]);
        if (machineFiles[i]->error) {
            loaded.error = where(paths[i], machineFiles[i]->error->line) + ": " +
                           machineFiles[i]->error->message;
            return loaded;
        }
        for (const auto& [name, chain] : machineFiles[i]->ioKitClasses) classes[name] = chain;
    }
    Imported merged;
    for (size_t i = 0; i < texts.size(); ++i) {
        Imported one =
            machineFiles[i] ? std::move(*machineFiles[i]) : ReadDescription(texts[i], classes);
        if (one.error) {
            loaded.error = where(paths[i], one.error->line) + ": " + one.error->message;
            return loaded;
        }
        for (const auto& warning : one.warnings)
            loaded.warnings.push_back(where(paths[i], warning.line) + ": " + warning.message);
        one.warnings.clear();
        Merge(merged, std::move(one));
    }
    loaded.machine = std::move(merged.machine);
    loaded.ioKitClasses = std::move(merged.ioKitClasses);
    return loaded;
}

}  // namespace macos::described
