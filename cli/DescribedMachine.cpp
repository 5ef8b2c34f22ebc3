#include "cli/DescribedMachine.h"

#include <string>

#include "cli/StandardError.h"
#include "cli/StandardOutput.h"
#include "host/TextOutput.h"
#include "macos/files/FileAccess.h"
#include "macos/model/Machine.h"
#include "macos/sources/described/assembly/Import.h"
#include "macos/sources/described/formats/MachineFile.h"

namespace cli {
namespace {

// The files the module reads, by path; a machine that reads them below a root states them
// inline when described, so the description holds nothing that needs this machine's disk.
const char* const kModuleFiles[] = {"/var/db/SystemConfiguration/preferences.xml"};

// A file's warnings past this many are counted, not printed, so a hostile file cannot flood
// the terminal.
constexpr size_t kMostWarningsShown = 50;

void StateModuleFiles(macos::Machine& machine) {
    if (!machine.fileSystemRoot) return;
    const std::string root = *machine.fileSystemRoot;
    // Read below the root as the module reads them, so no link in a dump states a file of this
    // machine.
    for (const char* path : kModuleFiles)
        if (auto bytes = macos::ReadFileBelow(root, path, macos::described::kMostFileBytes))
            machine.files[path] = *bytes;
    machine.fileSystemRoot.reset();
}

}  // namespace

std::optional<int> UseDescribedMachine(const std::vector<std::string>& machineFiles,
                                       bool describe, bool quiet) {
    if (machineFiles.empty() && !describe) return std::nullopt;
    macos::described::LoadedMachine loaded;
    if (!machineFiles.empty()) {
        loaded = macos::described::LoadMachineFiles(machineFiles);
        if (loaded.error) {
            PrintErrorLine("plugin-host: " + *loaded.error);
            for (const auto& detail : loaded.errorDetails) PrintErrorLine("plugin-host:   " + detail);
            return 2;
        }
        size_t shown = 0;
        if (quiet) loaded.warnings.clear();
        for (const auto& warning : loaded.warnings)
            if (shown++ < kMostWarningsShown)
                PrintErrorLine("plugin-host: warning: " + warning);
        if (shown > kMostWarningsShown)
            PrintErrorLine("plugin-host: warning: " + std::to_string(shown - kMostWarningsShown) +
                           " more warnings not shown");
    } else {
        loaded.machine = macos::DescribeMachineInForce();
        StateModuleFiles(loaded.machine);
    }
    if (describe) {
        Print(macos::described::WriteMachineFile(loaded.machine, loaded.ioKitClasses));
        return FlushStandardOutput() ? 0 : 4;
    }
    macos::InstallMachine(std::move(loaded.machine));
    return std::nullopt;
}

}  // namespace cli
