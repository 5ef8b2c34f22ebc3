// Loading a plugin as the host does: dlopen the shared object, find REALPluginMain, call it with
// the first-stage resolver.
#pragma once
#include <optional>
#include <string>

namespace host {

struct LoadedPlugin {
    std::string path;        // the file that was asked for
    std::string loadedPath;  // the file actually mapped (a private copy for a fresh load)
    void* handle = nullptr;
    void (*main)(void* (*)(const char*)) = nullptr;
};

// Loads the plugin. A fresh load maps a private copy of the file, so its process-wide state
// starts anew even when the same plugin is already loaded. Plugins are never unloaded: their
// static data (and what it points to) stays valid for the life of the process. On failure,
// error names the file and what failed.
std::optional<LoadedPlugin> LoadPlugin(const std::string& path, bool fresh, std::string& error);

// Calls the plugin's REALPluginMain with FirstResolver.
void RunPluginMain(const LoadedPlugin& plugin);

}  // namespace host
