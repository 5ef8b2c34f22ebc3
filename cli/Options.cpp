#include "cli/Options.h"

#include <algorithm>
#include <cstring>

#include "host/Runtime.h"

#ifndef SITQX_VERSION
#error "SITQX_VERSION must name the program's version"
#endif

namespace cli {

const std::vector<Option>& Options() {
    static const std::vector<Option> kOptions = {
        {"--plugin", "PATH",
         "the plugin to load (a name without a slash: a file in the working directory)"},
        {"--host-version", "V|none",
         "play a host of that version (default 2013.03), or one without a version"},
        {"--machine", "FILE",
         "answer from a machine file, a Mac's ioreg/sysctl/sw_vers/vm_stat output or System "
         "Report, or a folder of them; repeatable, later facts win"},
        {"--describe", nullptr, "print the machine in force as a machine file (JSON) and exit"},
        {"--sysroot", "DIR", "read the live machine's files (/proc, /sys, /etc) below DIR"},
        {"--json", nullptr, "print one JSON object (with --every: one JSON object per line)"},
        {"--every", "SECONDS",
         "evaluate the calls again every SECONDS (fractions allowed), one line per round"},
        {"--count", "N", "with --every: N rounds (default: until interrupted)"},
        {"--trace", nullptr, "print every service call to standard error"},
        {"--version", nullptr, "print the program's and the interface's version and exit"},
        {"--help", nullptr, "print this list and exit"},
    };
    return kOptions;
}

const std::vector<ExitStatus>& ExitStatuses() {
    static const std::vector<ExitStatus> kStatuses = {
        {0, "success"},
        {1, "the plugin cannot be loaded"},
        {2, "usage error, unknown method, bad option value, or a machine file that cannot be read"},
        {3, "the plugin misused the host or left objects alive at exit"},
        {4, "standard output could not be written"},
    };
    return kStatuses;
}

namespace {

const Option* FindOption(const char* name) {
    for (const auto& option : Options())
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

std::string Synopsis(const Option& option) {
    return option.argument ? std::string(option.name) + " " + option.argument : option.name;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& commandLine,
                      std::string& error) {
    commandLine = {};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            commandLine.calls.push_back(arg);
            continue;
        }
        const Option* option = FindOption(arg);
        if (!option) {
            error = std::string("unknown option ") + arg + " (see --help)";
            return false;
        }
        std::string value;
        if (option->argument) {
            if (i + 1 == argc) {
                error = std::string(option->name) + " needs a value: " + Synopsis(*option);
                return false;
            }
            value = argv[++i];
        }
        commandLine.options.emplace_back(option, value);
    }
    return true;
}

std::string HelpText() {
    size_t width = 0;
    for (const auto& option : Options()) width = std::max(width, Synopsis(option).size());
    std::string text =
        "usage: plugin-host [OPTION...] [CALL...]\n"
        "Loads the SystemInformationTQX plugin and prints the module's constants and every method\n"
        "with its value, or the value of each CALL, such as PhysicalRAM or 'ProcessorCount(2)'.\n"
        "\n"
        "options:\n";
    for (const auto& option : Options()) {
        std::string synopsis = Synopsis(option);
        text +=
            "  " + synopsis + std::string(width - synopsis.size() + 2, ' ') + option.text + "\n";
    }
    text += "\nexit status:\n";
    for (const auto& status : ExitStatuses())
        text += "  " + std::to_string(status.status) + "  " + status.text + "\n";
    return text;
}

std::string VersionText() {
    return std::string("plugin-host ") + SITQX_VERSION + "\n" + "plugin interface version " +
           std::to_string(host::kNewestInterfaceVersion) + "\n";
}

}  // namespace cli
