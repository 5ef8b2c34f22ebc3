// The command-line host: loads the plugin, lets it register its module, and prints every method
// with its value, or evaluates the calls named on the command line.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/DescribedMachine.h"
#include "host/Encodings.h"
#include "host/PluginLoader.h"
#include "host/Registry.h"
#include "host/Runtime.h"

namespace {

const char* kUsage =
    "usage: plugin-host [--plugin PATH] [--host-version V|none] [--json] [CALL...]\n"
    "       plugin-host [--machine FILE]... [--describe] ...\n"
    "  --machine FILE  answer from the machine FILE describes (a machine file, or a Mac's ioreg,\n"
    "                  sysctl, sw_vers or vm_stat output); several are merged, later ones winning\n"
    "  --describe      print the machine in force (this one without --machine) as a machine file\n"
    "  CALL  a method call such as PhysicalRAM or 'ProcessorCount(2)'; without calls, every\n"
    "        method of the module is evaluated\n";

// Returns the exit status so that main can leave with it in one statement. Status 2 also stands
// for a named call that fails; 1 means the plugin did not load, or registered no module although
// calls were named.
int Misuse(const std::string& message) {
    std::fprintf(stderr, "plugin-host: %s\n", message.c_str());
    return 2;
}

// std::visit picks the overload for the type the value holds. A null string becomes JSON null,
// while a string becomes an object whose hex keeps the exact bytes even when the text is null
// because they could not be converted.
nlohmann::json ValueJson(const host::Value& value) {
    struct Json {
        nlohmann::json operator()(host::NullString) const { return nullptr; }
        nlohmann::json operator()(bool b) const { return b; }
        nlohmann::json operator()(int32_t i) const { return i; }
        nlohmann::json operator()(int64_t i) const { return i; }
        nlohmann::json operator()(double d) const { return d; }
        nlohmann::json operator()(const host::StringValue& s) const {
            static const char* kDigits = "0123456789abcdef";
            std::string hex;
            // The unsigned type matters: a negative char would index outside the digits. The high
            // half goes first, so byte 0x4A is written "4a".
            for (unsigned char byte : s.bytes) {
                hex += kDigits[byte >> 4];
                hex += kDigits[byte & 15];
            }
            auto text = host::Convert(s.bytes, s.encoding, host::kUTF8);
            return {{"text", text ? nlohmann::json(*text) : nlohmann::json(nullptr)},
                    {"encoding", s.encoding},
                    {"hex", hex}};
        }
    };
    return std::visit(Json{}, value);
}

}  // namespace

// Reads all options before acting on them, then sets up the machine and the host, loads and runs
// the plugin, and only then looks at what was registered. Text output is printed along the way,
// while the JSON document is gathered in out and printed once.
int main(int argc, char** argv) {
    std::string pluginPath = SITQX_DEFAULT_PLUGIN;
    host::Settings settings;
    bool json = false;
    std::vector<std::string> calls;
    std::vector<std::string> machineFiles;
    bool describe = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--describe") {
            describe = true;
        } else if (arg == "--machine") {
            if (i + 1 == argc) return Misuse(arg + " needs a file");
            // The next argument is taken as the file even if it starts with dashes, and advancing
            // i keeps the loop from reading it again.
            machineFiles.push_back(argv[++i]);
        } else if (arg == "--plugin" || arg == "--host-version") {
            if (i + 1 == argc) return Misuse(arg + " needs a value");
            std::string value = argv[++i];
            if (arg == "--plugin") {
                pluginPath = value;
            } else if (value == "none") {
                settings.version.reset();
            } else {
                char* end = nullptr;
                double version = std::strtod(value.c_str(), &end);
                // strtod must have used the whole text: "7.1x" stops at the x and is refused.
                // Empty text needs its own test, because there end already points at the
                // terminator.
                if (value.empty() || *end)
                    return Misuse("--host-version takes a number or none, not " + value);
                settings.version = version;
            }
        } else if (arg.rfind("--", 0) == 0) {
            // Only a double dash marks an option here, so "-x" ends up among the calls.
            return Misuse("unknown option " + arg + " (see --help)");
        } else {
            calls.push_back(arg);
        }
    }

    // A status coming back ends the run with it, before any plugin is loaded.
    if (auto status = host::UseDescribedMachine(machineFiles, describe)) return *status;

    // Comes before loading, so the settings are handed over before any code of the plugin runs.
    host::Reset(settings);
    std::string error;
    auto plugin = host::LoadPlugin(pluginPath, false, error);
    if (!plugin) {
        std::fprintf(stderr, "plugin-host: %s\n", error.c_str());
        return 1;
    }
    host::RunPluginMain(*plugin);
    // Read after the plugin's main has run, since that is where it registers its module.
    auto modules = host::RegisteredModules();
    auto reported = host::ReportedPluginVersion();

    nlohmann::json out;
    out["plugin"] = pluginPath;
    out["hostVersion"] =
        settings.version ? nlohmann::json(*settings.version) : nlohmann::json(nullptr);
    out["interfaceVersion"] = host::HostInterfaceVersion();
    out["reportedVersion"] = reported ? nlohmann::json(*reported) : nlohmann::json(nullptr);
    out["registered"] = !modules.empty();
    if (!json) {
        std::printf("plugin: %s\n", pluginPath.c_str());
        std::printf("host version: %s\n",
                    settings.version ? host::DoubleText(*settings.version).c_str() : "none");
        std::printf("interface version: %d (reported by the plugin: %s)\n",
                    host::HostInterfaceVersion(),
                    reported ? std::to_string(*reported).c_str() : "none");
    }
    // Registering nothing is an error only when calls were named. The JSON document is still
    // printed in that case, and the message goes to stderr so that stdout stays parseable.
    if (modules.empty()) {
        if (!json)
            std::printf("module: not registered\n");
        else
            std::cout << out.dump(2) << "\n";
        if (!calls.empty()) {
            std::fprintf(stderr,
                         "plugin-host: %s registered no module, so %s cannot be evaluated\n",
                         pluginPath.c_str(), calls.front().c_str());
            return 1;
        }
        return 0;
    }
    // Only the first module is used. The reference points into modules, which therefore must not
    // change from here on.
    const host::Module& module = modules.front();
    out["module"] = module.name;
    // Made an array up front, so a module without constants gives [] rather than null.
    out["constants"] = nlohmann::json::array();
    if (!json)
        std::printf("module: %s (%zu methods, %zu constants)\n", module.name.c_str(),
                    module.methods.size(), module.constants.size());
    for (const auto& constant : module.constants) {
        nlohmann::json row = {{"declaration", constant.declarationText}};
        // Without a parsed declaration the row keeps just the text, with no name or value.
        if (constant.declaration) {
            row["name"] = constant.declaration->name;
            row["value"] = constant.declaration->value;
        }
        out["constants"].push_back(row);
        if (!json) std::printf("constant %s\n", constant.declarationText.c_str());
    }

    if (calls.empty()) {
        out["methods"] = nlohmann::json::array();
        for (const auto& method : module.methods) {
            // With no calls named, placeholders stand in for the arguments. A method that fails
            // gets an error row and the loop goes on, so the exit status is still 0.
            auto result = host::CallMethod(method, host::PlaceholderArguments(method));
            nlohmann::json row = {{"declaration", method.declarationText}};
            row["value"] = result.value ? ValueJson(*result.value) : nlohmann::json(nullptr);
            if (!result.value) row["error"] = result.error;
            out["methods"].push_back(row);
            if (!json)
                std::printf("%s = %s\n", method.declarationText.c_str(),
                            result.value ? host::ValueText(*result.value).c_str()
                                         : ("error: " + result.error).c_str());
        }
    } else {
        out["calls"] = nlohmann::json::array();
        for (const auto& call : calls) {
            auto result = host::Evaluate(module, call);
            // The first failing call ends the run. Text results of earlier calls are already out
            // by then, but in JSON mode nothing has reached stdout.
            if (!result.value) {
                std::fprintf(stderr, "plugin-host: %s: %s\n", call.c_str(), result.error.c_str());
                return 2;
            }
            // Each inner pair starts with a string, so the JSON library reads the braces as an
            // object and not as nested arrays.
            out["calls"].push_back({{"call", call}, {"value", ValueJson(*result.value)}});
            if (!json)
                std::printf("%s = %s\n", call.c_str(), host::ValueText(*result.value).c_str());
        }
    }
    if (json) std::cout << out.dump(2) << "\n";
    return 0;
}
