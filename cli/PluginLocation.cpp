/*
 * Finds the plugin from the path of the running executable. DefaultPlugin reads that path from
 * /proc/self/exe, PluginCandidates joins its folder with two locations fixed at compile time, and
 * Normalised tidies each result as text, without asking the file system. The first candidate that
 * IsRegularFile accepts is returned.
 */
#include "cli/PluginLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifndef SITQX_PLUGIN_FROM_BINDIR
#error "SITQX_PLUGIN_FROM_BINDIR must give the installed plugin's folder relative to the program's"
#endif
#ifndef SITQX_PLUGIN_FILE
#error "SITQX_PLUGIN_FILE must give the plugin's file name"
#endif

namespace cli {
namespace {

// "/usr/bin/../lib/x" to "/usr/lib/x": "." and "name/.." pairs removed, ".." at the root kept at
// the root. Exact for a folder without symbolic links, which the executable's own folder is.
std::string Normalised(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            // For "/usr/bin/../lib/x" this drops "bin", leaving usr, lib and x.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

bool IsRegularFile(const std::string& path) {
    struct stat status;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> PluginCandidates(const std::string& executable) {
    // Keeps the final slash, so the relative parts can be appended directly: "/usr/bin/x" gives
    // "/usr/bin/".
    std::string folder = executable.substr(0, executable.rfind('/') + 1);
    return {Normalised(folder + SITQX_PLUGIN_FROM_BINDIR "/" SITQX_PLUGIN_FILE),
            Normalised(folder + SITQX_PLUGIN_FILE)};
}

std::string DefaultPlugin(std::string& error) {
    char buffer[4096];
    ssize_t got = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error and adds no NUL. A completely filled buffer is
    // therefore refused as possibly cut, and got gives the length below.
    if (got <= 0 || size_t(got) == sizeof buffer || buffer[0] != '/') {
        error = std::string("cannot find this program's own file in /proc/self/exe (") +
                (got < 0 ? std::strerror(errno) : "no absolute path") +
                "): name the plugin with --plugin PATH";
        return {};
    }
    auto candidates = PluginCandidates(std::string(buffer, size_t(got)));
    for (const auto& candidate : candidates)
        if (IsRegularFile(candidate)) return candidate;
    error =
        "no plugin at " + candidates[0] + " or " + candidates[1] + ": name one with --plugin PATH";
    return {};
}

}  // namespace cli
