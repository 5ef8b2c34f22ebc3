// The command-line host: loads the plugin, lets it register its module, and prints every method
// with its value, or evaluates the calls named on the command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/Encodings.h"
#include "host/JsonOutput.h"
#include "host/PluginFaults.h"
#include "host/PluginLoader.h"
#include "host/Registry.h"
#include "host/Runtime.h"
#include "host/TextOutput.h"

namespace {

const char* kUsage =
    "usage: plugin-host [--plugin PATH] [--host-version V|none] [--json] [CALL...]\n"
    "  CALL  a method call such as PhysicalRAM or 'ProcessorCount(2)'; without calls, every\n"
    "        method of the module is evaluated\n";

// Exit statuses: 0 success, 1 the plugin cannot be loaded, 2 a usage error, an unknown method or
// a bad option value, 3 the plugin misused the host or left objects alive, 4 standard output could
// not be written.
enum Status { kDone = 0, kNotLoaded = 1, kUsageError = 2, kPluginFault = 3, kNotWritten = 4 };

void Complain(const std::string& message) {
    std::fprintf(stderr, "plugin-host: %s\n", host::Printable(message).c_str());
}

int Misuse(const std::string& message) {
    Complain(message);
    return kUsageError;
}

// The end of every run that loaded the plugin: what the plugin left wrong, one line each, and
// whether everything printed reached standard output. A status already set stays; of the two
// checks, the plugin's fault is the one reported by the status.
int Finish(int status) {
    auto faults = host::PluginFaultsAtExit();
    for (const auto& fault : faults) Complain(fault);
    errno = 0;
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written)
        Complain(std::string("cannot write standard output") +
                 (errno ? std::string(": ") + std::strerror(errno) : std::string()));
    if (status != kDone) return status;
    if (!faults.empty()) return kPluginFault;
    return written ? kDone : kNotWritten;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away is a write error like any other, reported and exited with 4.
    std::signal(SIGPIPE, SIG_IGN);
    std::string pluginPath = SITQX_DEFAULT_PLUGIN;
    host::Settings settings;
    bool json = false;
    std::vector<std::string> calls;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--plugin" || arg == "--host-version") {
            if (i + 1 == argc) return Misuse(arg + " needs a value");
            std::string value = argv[++i];
            if (arg == "--plugin") {
                if (value.empty()) return Misuse("--plugin needs a file name");
                pluginPath = host::PluginFile(value);
            } else if (value == "none") {
                settings.version.reset();
            } else {
                auto version = host::ParseHostVersion(value);
                if (!version)
                    return Misuse("--host-version takes a number from 0 to below 10000 or none, not " +
                                  value);
                settings.version = *version;
            }
        } else if (arg.rfind("--", 0) == 0) {
            return Misuse("unknown option " + arg + " (see --help)");
        } else {
            calls.push_back(arg);
        }
    }

    host::Reset(settings);
    std::string error;
    auto plugin = host::LoadPlugin(pluginPath, false, error);
    if (!plugin) {
        Complain(error);
        return kNotLoaded;
    }
    host::RunPluginMain(*plugin);
    auto modules = host::RegisteredModules();
    auto reported = host::ReportedPluginVersion();

    nlohmann::json out;
    out["plugin"] = host::TextJson(pluginPath);
    out["hostVersion"] =
        settings.version ? nlohmann::json(*settings.version) : nlohmann::json(nullptr);
    out["interfaceVersion"] = host::HostInterfaceVersion();
    out["reportedVersion"] = reported ? nlohmann::json(*reported) : nlohmann::json(nullptr);
    out["registered"] = !modules.empty();
    if (!json) {
        std::printf("plugin: %s\n", host::Printable(pluginPath).c_str());
        std::printf("host version: %s\n",
                    settings.version ? host::DoubleText(*settings.version).c_str() : "none");
        std::printf("interface version: %d (reported by the plugin: %s)\n",
                    host::HostInterfaceVersion(),
                    reported ? std::to_string(*reported).c_str() : "none");
    }
    if (modules.empty()) {
        if (!json)
            std::printf("module: not registered\n");
        else
            std::printf("%s\n", host::JsonText(out).c_str());
        if (!calls.empty()) {
            Complain(pluginPath + " registered no module, so " + calls.front() +
                     " cannot be evaluated");
            return Finish(kNotLoaded);
        }
        return Finish(kDone);
    }
    const host::Module& module = modules.front();
    out["module"] = host::TextJson(module.name);
    out["constants"] = nlohmann::json::array();
    if (!json)
        std::printf("module: %s (%zu methods, %zu constants)\n", host::Printable(module.name).c_str(),
                    module.methods.size(), module.constants.size());
    for (const auto& constant : module.constants) {
        nlohmann::json row = {{"declaration", host::TextJson(constant.declarationText)}};
        if (constant.declaration) {
            row["name"] = host::TextJson(constant.declaration->name);
            row["value"] = host::TextJson(constant.declaration->value);
        }
        out["constants"].push_back(row);
        if (!json)
            std::printf("constant %s\n", host::Printable(constant.declarationText).c_str());
    }

    if (calls.empty()) {
        out["methods"] = nlohmann::json::array();
        for (const auto& method : module.methods) {
            auto result = host::CallMethod(method, host::PlaceholderArguments(method));
            nlohmann::json row = {{"declaration", host::TextJson(method.declarationText)}};
            row["value"] = result.value ? host::ValueJson(*result.value) : nlohmann::json(nullptr);
            if (!result.value) row["error"] = host::TextJson(result.error);
            out["methods"].push_back(row);
            if (!json)
                std::printf("%s = %s\n", host::Printable(method.declarationText).c_str(),
                            result.value ? host::ValueText(*result.value).c_str()
                                         : host::Printable("error: " + result.error).c_str());
        }
    } else {
        out["calls"] = nlohmann::json::array();
        for (const auto& call : calls) {
            auto result = host::Evaluate(module, call);
            if (!result.value) {
                Complain(call + ": " + result.error);
                return Finish(kUsageError);
            }
            out["calls"].push_back(
                {{"call", host::TextJson(call)}, {"value", host::ValueJson(*result.value)}});
            if (!json)
                std::printf("%s = %s\n", host::Printable(call).c_str(),
                            host::ValueText(*result.value).c_str());
        }
    }
    if (json) std::printf("%s\n", host::JsonText(out).c_str());
    return Finish(kDone);
}
