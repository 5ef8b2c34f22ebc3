// A machine answered by a plugin of its own: the machine installed, a fresh host with the settings,
// and a private copy of the plugin loaded and registered. The plugin keeps what it read of the
// machine (the OS version numbers) for the life of a load, so every machine asked in one process
// needs a load of its own; --compare and each worker of --fleet answer their machines so.
#pragma once
#include <optional>
#include <string>

#include "host/Registry.h"
#include "host/Runtime.h"
#include "macos/model/Machine.h"

namespace cli {

// Installs the machine (absent: this Linux machine, read live), resets the host to the settings and
// loads a fresh copy of the plugin: its module, or nothing with the reason in error (the plugin
// cannot be loaded, or it registered no module). Loads are never undone, so each costs the
// process a copy of the plugin's mapping.
std::optional<host::Module> ModuleOnMachine(std::optional<macos::Machine> machine,
                                            const std::string& pluginPath,
                                            const host::Settings& settings, std::string& error);

}  // namespace cli
