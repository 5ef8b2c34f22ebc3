// The command-line host of this build as a test runs it: the built plugin-host, under the
// emulator on a cross build (the build names both: SITQX_PLUGIN_HOST and SITQX_EMULATOR, given to
// this library alone).
#pragma once
#include <string>

#include "tests/support/Commands.h"

namespace testing_support {

// The emulator's command line on a cross build, empty on a native one.
std::string Emulator();
// The built plugin-host's path, for a test that copies it or starts it without a shell.
std::string PluginHostPath();
// The shell's command line that runs the built plugin-host with the arguments (words for
// /bin/sh, quoted by the caller), under the emulator where there is one.
std::string PluginHostCommand(const std::string& arguments);
// Runs it as RunCommand runs a command line: standard error joined to the output when withErrors
// is set, otherwise dropped.
CommandResult RunPluginHost(const std::string& arguments, bool withErrors = false);

}  // namespace testing_support
