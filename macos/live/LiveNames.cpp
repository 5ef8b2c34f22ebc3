// The user is the process's effective user, named by the password database; the computer name is
// the pretty host name where one is set, else the host name; the host name is the kernel's.
#include "macos/live/LiveNames.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "macos/live/LinuxFiles.h"
#include "macos/live/NameFacts.h"

namespace macos::live {
namespace {

void AddUserNames(Machine& machine) {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    int error;
    constexpr size_t kLargestBuffer = 1 << 20;
    while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < kLargestBuffer)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found) return;
    if (found->pw_name && *found->pw_name) machine.userShortName = found->pw_name;
    if (found->pw_gecos) machine.userFullName = FullNameFromComment(found->pw_gecos);
}

std::optional<std::string> KernelHostName() {
    utsname names{};
    if (uname(&names) != 0) return std::nullopt;
    return std::string(names.nodename, strnlen(names.nodename, sizeof names.nodename));
}

}  // namespace

void AddNameFacts(Machine& machine) {
    AddUserNames(machine);
    machine.hostName = KernelHostName();
    auto info = ReadTextFile("/etc/machine-info");
    auto pretty = info ? ShellAssignment(*info, "PRETTY_HOSTNAME") : std::nullopt;
    if (pretty)
        machine.computerName = pretty;
    else if (machine.hostName && !machine.hostName->empty())
        machine.computerName = machine.hostName;
    machine.fileSystemRoot = "/";
}

}  // namespace macos::live
