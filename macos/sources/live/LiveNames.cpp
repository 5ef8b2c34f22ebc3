// The user is the process's effective user, named by the password database; the computer name is
// the pretty host name where one is set, else the host name; the host name is the kernel's. Below
// another root than this machine's there is no user of it to name, and the host name is the one
// its /proc holds.
#include "macos/sources/live/LiveNames.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "macos/sources/live/NameFacts.h"

namespace macos::live {
namespace {

// The password file's own entry of the user, read a line at a time with only the first bytes of
// each line kept: the short name stands before the comment, so a comment of any size leaves it.
// Only the local file can be read this way; a user known only to another database stays unnamed.
void AddUserNamesFromPasswdFile(Machine& machine, const LiveFiles& files, uid_t uid) {
    constexpr size_t kLineStart = 4096;        // the fields before the comment, and then some
    constexpr size_t kPasswdLimit = 64 << 20;  // far above any password file a machine keeps
    std::optional<PasswdNames> names;
    files.ReadLines("/etc/passwd", kLineStart, kPasswdLimit,
                    [&](std::string_view line, bool whole) {
                        names = PasswdEntryNames(line, whole, uint32_t(uid));
                        return !names;
                    });
    if (!names) return;
    machine.userShortName = names->shortName;
    if (names->fullName) machine.userFullName = names->fullName;
}

void AddUserNames(Machine& machine, const LiveFiles& files) {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int error;
    constexpr size_t kLargestBuffer = 1 << 20;
    uid_t uid = geteuid();
    while ((error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kLargestBuffer)
        buffer.resize(buffer.size() * 2);
    // An entry too large for the largest buffer is one with a huge comment (the other fields are
    // short): its names are found without holding the comment.
    if (error == ERANGE) return AddUserNamesFromPasswdFile(machine, files, uid);
    if (error != 0 || !found) return;
    if (found->pw_name && *found->pw_name) machine.userShortName = found->pw_name;
    if (found->pw_gecos) machine.userFullName = FullNameFromComment(found->pw_gecos);
}

std::optional<std::string> HostName(const LiveFiles& files) {
    if (!files.IsThisMachine()) {
        auto text = files.Read("/proc/sys/kernel/hostname");
        if (!text) return std::nullopt;
        std::string name = text->substr(0, text->find('\n'));
        return name.empty() ? std::nullopt : std::optional<std::string>(name);
    }
    utsname names{};
    if (uname(&names) != 0) return std::nullopt;
    return std::string(names.nodename, strnlen(names.nodename, sizeof names.nodename));
}

}  // namespace

void AddNameFacts(Machine& machine, Facts wanted, const LiveFiles& files, FactOrigins* origins) {
    if (Includes(wanted, Facts::UserNames) && files.IsThisMachine()) AddUserNames(machine, files);
    if (Includes(wanted, Facts::HostName)) machine.hostName = HostName(files);
    Origin hostOrigin;
    if (origins)
        hostOrigin = files.IsThisMachine()
                         ? origins->Live(OriginKind::KernelCall, "uname")
                         : origins->Live(OriginKind::LiveFile, "/proc/sys/kernel/hostname", 1);
    bool pretty = false;
    if (Includes(wanted, Facts::ComputerName)) {
        auto info = files.Read("/etc/machine-info");
        auto prettyName = info ? ShellAssignment(*info, "PRETTY_HOSTNAME") : std::nullopt;
        pretty = prettyName.has_value();
        auto name = prettyName ? prettyName : machine.hostName ? machine.hostName : HostName(files);
        if (name && !name->empty()) machine.computerName = name;
    }
    if (origins) {
        // getpwuid_r, or /etc/passwd where the entry is too large for it: the same names.
        Origin user = origins->Live(OriginKind::KernelCall, "getpwuid_r");
        if (machine.userShortName) origins->Of(SingleFact::UserShortName) = user;
        if (machine.userFullName) origins->Of(SingleFact::UserFullName) = user;
        if (machine.hostName) origins->Of(SingleFact::HostName) = hostOrigin;
        if (machine.computerName)
            origins->Of(SingleFact::ComputerName) =
                pretty ? origins->Live(OriginKind::LiveFile, "/etc/machine-info") : hostOrigin;
    }
    if (Includes(wanted, Facts::Files)) machine.fileSystemRoot = files.Root();
}

}  // namespace macos::live
