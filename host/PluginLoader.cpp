#include "host/PluginLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/Runtime.h"

namespace host {
namespace {

// Copies the file to a new private file; the copy's path, or empty with error set.
std::string PrivateCopy(const std::string& path, std::string& error) {
    const char* directory = std::getenv("TMPDIR");
    std::string pattern =
        std::string(directory && *directory ? directory : "/tmp") + "/plugin-load-XXXXXX.so";
    std::string copy = pattern;
    int out = mkstemps(copy.data(), 3);
    if (out < 0) {
        error = "cannot make a private copy of " + path + ": " + std::strerror(errno);
        return {};
    }
    int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0;
    char buffer[65536];
    while (ok) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < got;) {
            ssize_t put = write(out, buffer + done, size_t(got - done));
            ok = put > 0;
            if (ok) done += put;
        }
    }
    if (!ok) error = "cannot copy " + path + ": " + std::strerror(errno);
    if (in >= 0) close(in);
    close(out);
    if (!ok) {
        unlink(copy.c_str());
        return {};
    }
    return copy;
}

// Whether the symbol at that address is known to be something other than a function (a data
// object, say), from its entry in the plugin's dynamic symbol table; a symbol that cannot be
// looked up is given the benefit of the doubt.
bool IsKnownNotAFunction(void* address) {
    Dl_info info;
    void* entry = nullptr;
    if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry) return false;
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    int type = ELF32_ST_TYPE(symbol->st_info);
    return type != STT_FUNC && type != STT_GNU_IFUNC;
}

}  // namespace

std::optional<LoadedPlugin> LoadPlugin(const std::string& path, bool fresh, std::string& error) {
    LoadedPlugin plugin;
    if (path.empty()) {
        // dlopen would take an empty name for the program itself.
        error = "no plugin file named";
        return std::nullopt;
    }
    // Only a regular file is opened: a FIFO or a device would block the loader or feed it without
    // end.
    struct stat facts;
    if (stat(path.c_str(), &facts) != 0) {
        error = "cannot load " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(facts.st_mode)) {
        error = "cannot load " + path + ": not a regular file";
        return std::nullopt;
    }
    plugin.path = path;
    plugin.loadedPath = fresh ? PrivateCopy(path, error) : path;
    if (plugin.loadedPath.empty()) return std::nullopt;
    plugin.handle = dlopen(plugin.loadedPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The mapping outlives the name: a private copy is removed at once.
    if (fresh) unlink(plugin.loadedPath.c_str());
    if (!plugin.handle) {
        const char* why = dlerror();
        error = "cannot load " + path + ": " + (why ? why : "unknown error");
        return std::nullopt;
    }
    void* entry = dlsym(plugin.handle, "REALPluginMain");
    if (!entry) {
        error = path + " has no symbol REALPluginMain";
        return std::nullopt;
    }
    if (IsKnownNotAFunction(entry)) {
        error = "REALPluginMain in " + path + " is not a function";
        return std::nullopt;
    }
    plugin.main = reinterpret_cast<void (*)(void* (*)(const char*))>(entry);
    return plugin;
}

void RunPluginMain(const LoadedPlugin& plugin) { plugin.main(&FirstResolver); }

}  // namespace host
