/*
 * Puts the machine and the settings in force before the plugin is loaded, so that whatever plugin
 * code runs from the load on meets them.
 */
#include "cli/FreshPlugin.h"

#include <utility>
#include <vector>

#include "host/PluginLoader.h"
#include "macos/sources/live/LiveMachine.h"

namespace cli {

std::optional<host::Module> ModuleOnMachine(std::optional<macos::Machine> machine,
                                            const std::string& pluginPath,
                                            const host::Settings& settings, std::string& error) {
    if (machine)
        macos::InstallMachine(std::move(*machine));
    else
        macos::InstallLiveMachine();
    host::Reset(settings);
    auto plugin = host::LoadPlugin(pluginPath, true, error);
    if (!plugin) return std::nullopt;
    host::RunPluginMain(*plugin);
    // Asked after RunPluginMain, so that modules registered there are in the list; of several,
    // only the first is returned.
    std::vector<host::Module> modules = host::RegisteredModules();
    if (modules.empty()) {
        error = pluginPath + ": the plugin registered no module";
        return std::nullopt;
    }
    return std::move(modules.front());
}

}  // namespace cli
