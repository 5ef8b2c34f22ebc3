// The command-line host: loads the plugin, lets it register its module, and prints every method
// with its value, or evaluates the calls named on the command line.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/Encodings.h"
#include "host/Options.h"
#include "host/PluginLoader.h"
#include "host/PluginLocation.h"
#include "host/Registry.h"
#include "host/Runtime.h"
#include "host/Watch.h"
#include "macos/CallLog.h"
#include "macos/Machine.h"

namespace {

// --trace: every service call of both layers, as it is made, on standard error.
void TraceHost(const std::string& line) { std::fprintf(stderr, "host: %s\n", line.c_str()); }
void TraceSystem(const std::string& line) { std::fprintf(stderr, "os: %s\n", line.c_str()); }

int Misuse(const std::string& message) {
    std::fprintf(stderr, "plugin-host: %s\n", message.c_str());
    return 2;
}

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
            for (unsigned char byte : s.bytes) {
                hex += kDigits[byte >> 4];
                hex += kDigits[byte & 15];
            }
            auto text = host::Convert(s.bytes, s.encoding, host::kUTF8);
            return {{"text", text ? nlohmann::json(*text) : nlohmann::json(nullptr)},
                    {"exact", text.has_value()},
                    {"encoding", s.encoding},
                    {"hex", hex}};
        }
    };
    return std::visit(Json{}, value);
}

}  // namespace

int main(int argc, char** argv) {
    std::string pluginPath;
    host::Settings settings;
    bool json = false, trace = false;
    std::optional<std::string> sysroot;
    std::optional<host::WatchTimes> watch;
    host::CommandLine commandLine;
    std::string error;
    if (!host::ParseCommandLine(argc, argv, commandLine, error)) return Misuse(error);
    const std::vector<std::string>& calls = commandLine.calls;
    // A well-formed command line is read in order; --help and --version end it where they stand.
    for (const auto& [option, value] : commandLine.options) {
        std::string arg = option->name;
        if (arg == "--help" || arg == "--version") {
            std::fputs((arg == "--help" ? host::HelpText() : host::VersionText()).c_str(), stdout);
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--sysroot") {
            auto root = host::AbsoluteDirectory(value);
            if (!root) return Misuse("--sysroot " + value + " is not a directory");
            sysroot = *root;
        } else if (arg == "--every" || arg == "--count") {
            if (!watch) watch = host::WatchTimes{};
            std::string problem = arg == "--every" ? host::ParseInterval(value, *watch)
                                                   : host::ParseRounds(value, *watch);
            if (!problem.empty()) return Misuse(arg + " " + problem);
        } else if (arg == "--plugin") {
            // A bare name is a file in the working directory, not one for dlopen to search for.
            pluginPath = value.find('/') == std::string::npos ? "./" + value : value;
        } else if (arg == "--host-version") {
            if (value == "none") {
                settings.version.reset();
            } else {
                char* end = nullptr;
                double version = std::strtod(value.c_str(), &end);
                if (value.empty() || *end)
                    return Misuse("--host-version takes a number or none, not " + value);
                settings.version = version;
            }
        } else {
            return Misuse(arg + " is not available in this build of plugin-host");
        }
    }
    if (pluginPath.empty()) pluginPath = host::DefaultPlugin(error);
    if (pluginPath.empty()) {
        std::fprintf(stderr, "plugin-host: %s\n", error.c_str());
        return 1;
    }

    if (watch && !watch->interval) return Misuse("--count needs --every");
    if (watch && calls.empty()) return Misuse("--every needs at least one CALL");
    if (sysroot) macos::InstallLiveMachine(*sysroot);
    host::Reset(settings);
    if (trace) {
        host::SetLogSink(&TraceHost);
        host::SetLogging(true);
        macos::SetCallSink(&TraceSystem);
        macos::SetCallLog(true);
    }
    auto plugin = host::LoadPlugin(pluginPath, false, error);
    if (!plugin) {
        std::fprintf(stderr, "plugin-host: %s\n", error.c_str());
        return 1;
    }
    host::RunPluginMain(*plugin);
    auto modules = host::RegisteredModules();
    auto reported = host::ReportedPluginVersion();

    nlohmann::json out;
    out["plugin"] = pluginPath;
    out["hostVersion"] =
        settings.version ? nlohmann::json(*settings.version) : nlohmann::json(nullptr);
    out["interfaceVersion"] = host::HostInterfaceVersion();
    out["reportedVersion"] = reported ? nlohmann::json(*reported) : nlohmann::json(nullptr);
    out["registered"] = !modules.empty();
    bool header = !json && !watch;  // a watch prints its rounds alone
    if (header) {
        std::printf("plugin: %s\n", pluginPath.c_str());
        std::printf("host version: %s\n",
                    settings.version ? host::DoubleText(*settings.version).c_str() : "none");
        std::printf("interface version: %d (reported by the plugin: %s)\n",
                    host::HostInterfaceVersion(),
                    reported ? std::to_string(*reported).c_str() : "none");
    }
    if (modules.empty()) {
        if (header)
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
    const host::Module& module = modules.front();
    out["module"] = module.name;
    out["constants"] = nlohmann::json::array();
    if (header)
        std::printf("module: %s (%zu methods, %zu constants)\n", module.name.c_str(),
                    module.methods.size(), module.constants.size());
    for (const auto& constant : module.constants) {
        nlohmann::json row = {{"declaration", constant.declarationText}};
        if (constant.declaration) {
            row["name"] = constant.declaration->name;
            row["value"] = constant.declaration->value;
        }
        out["constants"].push_back(row);
        if (header) std::printf("constant %s\n", constant.declarationText.c_str());
    }

    if (calls.empty()) {
        out["methods"] = nlohmann::json::array();
        for (const auto& method : module.methods) {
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
    } else if (watch) {
        // One line per round, flushed, so a reader of a pipe sees each round as it comes.
        for (uint64_t round = 1; !watch->rounds || round <= *watch->rounds; ++round) {
            if (round > 1) host::SleepSeconds(*watch->interval);
            nlohmann::json line = {{"round", round}, {"calls", nlohmann::json::array()}};
            std::string text;
            for (const auto& call : calls) {
                auto result = host::Evaluate(module, call);
                if (!result.value) {
                    std::fprintf(stderr, "plugin-host: %s: %s\n", call.c_str(), result.error.c_str());
                    return 2;
                }
                line["calls"].push_back({{"call", call}, {"value", ValueJson(*result.value)}});
                text += (text.empty() ? "" : "  ") + call + " = " + host::ValueText(*result.value);
            }
            if (json)
                std::cout << line.dump() << std::endl;
            else
                std::cout << text << std::endl;
        }
        return 0;
    } else {
        out["calls"] = nlohmann::json::array();
        for (const auto& call : calls) {
            auto result = host::Evaluate(module, call);
            if (!result.value) {
                std::fprintf(stderr, "plugin-host: %s: %s\n", call.c_str(), result.error.c_str());
                return 2;
            }
            out["calls"].push_back({{"call", call}, {"value", ValueJson(*result.value)}});
            if (!json)
                std::printf("%s = %s\n", call.c_str(), host::ValueText(*result.value).c_str());
        }
    }
    if (json) std::cout << out.dump(2) << "\n";
    return 0;
}
