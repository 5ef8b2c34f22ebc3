#include "tests/support/PluginHost.h"

namespace testing_support {

std::string Emulator() { return SITQX_EMULATOR; }

std::string PluginHostPath() { return SITQX_PLUGIN_HOST; }

// The emulator's words and a space even when there are none: the shell reads the line the same.
std::string PluginHostCommand(const std::string& arguments) {
    return Emulator() + " " + PluginHostPath() + " " + arguments;
}

CommandResult RunPluginHost(const std::string& arguments, bool withErrors) {
    return RunCommand(PluginHostCommand(arguments), withErrors);
}

}  // namespace testing_support
