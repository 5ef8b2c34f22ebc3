#include "macos/sources/described/assembly/Fleet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "macos/files/PathBelow.h"
#include "macos/sources/described/assembly/Archive.h"
#include "macos/sources/described/formats/Formats.h"

namespace macos::described {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The last component of a folder's path, as a person names the folder ("." stays ".").
std::string OwnName(const std::string& dir) {
    std::string path = WithoutTrailingSlashes(dir);
    size_t slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The longest folder that holds every one of the paths.
std::string CommonFolder(const std::vector<std::string>& paths) {
    std::string common = FolderOf(paths.front());
    for (const auto& path : paths)
        while (!common.empty() && path.compare(0, common.size() + 1, common + "/") != 0)
            common = FolderOf(common);
    return common;
}

// Whether the regular file's first bytes are of a known format. Only a regular file is opened,
// and never a device or a pipe: its type is checked on a descriptor that opens nothing.
bool IsCapture(int dirFd, const std::string& name) {
    int named = ::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (named < 0) return false;
    struct stat status;
    bool regular = ::fstat(named, &status) == 0 && S_ISREG(status.st_mode);
    int fd = regular ? ReopenForReading(named) : -1;
    ::close(named);
    if (fd < 0) return false;
    std::string start;
    bool read = ReadUpTo(fd, start, kFormatProbeBytes);
    ::close(fd);
    return read && FormatOfBytes(start) != Format::Unknown;
}

// What sets a record apart from another of its name: its serial, else another fact that
// identifies it, else its first file's name.
std::string Distinction(const FleetMac& mac) {
    const MachineIdentity& id = mac.identity;
    if (id.serial) return *id.serial;
    if (id.uuid) return *id.uuid;
    if (id.address) return *id.address;
    const std::string& first = mac.files.front();
    return first.substr(first.rfind('/') + 1);
}

}  // namespace

FleetUnits ListFleetUnits(const std::vector<std::string>& dirs) {
    FleetUnits out;
    for (const auto& given : dirs) {
        int fd = ::open(given.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            out.error = given + ": " + (errno == ENOTDIR ? std::string("not a folder")
                                                         : std::string("cannot be read: ") + std::strerror(errno));
            return out;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            out.error = given + ": cannot be read: " + std::strerror(errno);
            return out;
        }
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        std::string base = WithoutTrailingSlashes(given);
        std::vector<FleetUnit> lone;
        for (const auto& name : names) {
            FleetUnit unit;
            unit.dir = given;
            unit.path = (base == "/" ? "" : base) + "/" + name;
            unit.namePrefix = dirs.size() > 1 ? base : "";
            struct stat status;
            // Links are not followed, as within a folder: a fleet's entry is what stands there.
            if (::fstatat(::dirfd(dir), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            // An archive stands for the folder it holds.
            if (S_ISDIR(status.st_mode) || (S_ISREG(status.st_mode) && ArchiveKindOf(name) != ArchiveKind::None)) {
                out.units.push_back(unit);
            } else if (S_ISREG(status.st_mode) && IsCapture(::dirfd(dir), name)) {
                unit.lone = true;
                out.units.push_back(unit);
                lone.push_back(unit);
            } else {
                ++out.passedOver;
            }
        }
        ::closedir(dir);
        // Lone captures take their folder's name; so does a folder entry of that very name.
        std::string own = OwnName(given);
        size_t sharing = lone.size();
        for (const auto& unit : out.units)
            if (unit.dir == given && !unit.lone && unit.path.substr(unit.path.rfind('/') + 1) == own)
                ++sharing;
        if (sharing > 1)
            for (auto& unit : out.units)
                if (unit.dir == given && (unit.lone || unit.path.substr(unit.path.rfind('/') + 1) == own))
                    unit.sharesName = true;
    }
    return out;
}

FleetUnitRead ReadFleetUnit(const FleetUnit& unit) {
    FleetUnitRead out;
    // The unit's own level counts among the fleet's.
    CaptureSet set = ReadCaptures({unit.path}, kFleetDepth - 1);
    out.passedOver = set.passedOver;
    out.unreadable = set.unreadable;
    if (set.error) {
        // A folder of other files holds nothing of a Mac; captures that could not be read and
        // nothing else are the unit's error, which names them (no record would).
        if (set.noCapture && set.unreadable == 0) return out;
        out.error = std::move(set.error);
        return out;
    }
    out.filesRead = set.captures.size();
    MacGroups groups = GroupByMac(set, Nearest::Folder);
    out.ofNone = groups.ofNone.size();
    std::vector<std::string> ofNone;
    for (size_t i : groups.ofNone)
        ofNone.push_back(set.captures[i].path +
                         ": states no Mac of its own, and stands beside several: of none of them");
    const std::string base = WithoutTrailingSlashes(unit.dir);
    for (size_t mac = 0; mac < groups.macs.size(); ++mac) {
        FleetMac record;
        for (size_t i : groups.macs[mac]) record.files.push_back(set.captures[i].path);
        record.identity = groups.identities[mac];
        record.loaded = AssembleMachine(set, groups.macs[mac]);
        for (const auto& line : ofNone) record.loaded.warnings.push_back(line);
        // Relative to the fleet's folder; the folder's own name for files directly in it.
        std::string folder = CommonFolder(record.files);
        std::string relative = folder.size() > base.size() ? folder.substr(base.size() + (base == "/" ? 0 : 1)) : "";
        if (unit.namePrefix.empty())
            record.name = relative.empty() ? OwnName(unit.dir) : relative;
        else
            record.name = relative.empty() ? unit.namePrefix : unit.namePrefix + "/" + relative;
        out.macs.push_back(std::move(record));
    }
    // Names that would be equal take what sets each apart.
    std::vector<bool> shared(out.macs.size(), unit.sharesName);
    for (size_t a = 0; a < out.macs.size(); ++a)
        for (size_t b = 0; b < out.macs.size(); ++b)
            if (a != b && out.macs[a].name == out.macs[b].name) shared[a] = true;
    for (size_t a = 0; a < out.macs.size(); ++a)
        if (shared[a]) out.macs[a].name += "#" + Distinction(out.macs[a]);
    return out;
}

}  // namespace macos::described
