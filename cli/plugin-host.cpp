// The command-line host: loads the plugin, lets it register its module, and prints every method
// with its value, or evaluates the calls named on the command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/DescribedMachine.h"
#include "host/Encodings.h"
#include "cli/JsonOutput.h"
#include "cli/Options.h"
#include "host/PluginFaults.h"
#include "host/PluginLoader.h"
#include "cli/PluginLocation.h"
#include "host/Registry.h"
#include "host/Runtime.h"
#include "host/TextOutput.h"
#include "macos/CallLog.h"
#include "macos/Machine.h"

namespace {

// Sleeps that long between the rounds of a watch, on through signals that do not end the process.
void SleepSeconds(double seconds) {
    timespec left{};
    left.tv_sec = time_t(seconds);
    left.tv_nsec = long((seconds - double(left.tv_sec)) * 1e9);
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// --trace: every service call of both layers, as it is made, on standard error.
void TraceHost(const std::string& line) { std::fprintf(stderr, "host: %s\n", line.c_str()); }
void TraceSystem(const std::string& line) { std::fprintf(stderr, "os: %s\n", line.c_str()); }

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

// Evaluates the calls in order, adding a {"call", "value"} row for each and its line of text
// ("CALL = value"); false, with the line on standard error, at the first that cannot be evaluated.
bool EvaluateCalls(const host::Module& module, const std::vector<std::string>& calls,
                   nlohmann::json& rows, std::vector<std::string>& texts) {
    for (const auto& call : calls) {
        auto result = host::Evaluate(module, call);
        if (!result.value) {
            Complain(call + ": " + result.error);
            return false;
        }
        rows.push_back({{"call", cli::TextJson(call)}, {"value", cli::ValueJson(*result.value)}});
        texts.push_back(host::Printable(call) + " = " + host::ValueText(*result.value));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away is a write error like any other, reported and exited with 4.
    std::signal(SIGPIPE, SIG_IGN);
    std::string pluginPath;
    host::Settings settings;
    bool json = false, trace = false;
    std::optional<std::string> sysroot;
    std::optional<cli::WatchTimes> watch;
    std::vector<std::string> machineFiles;
    bool describe = false;
    cli::CommandLine commandLine;
    std::string error;
    if (!cli::ParseCommandLine(argc, argv, commandLine, error)) return Misuse(error);
    const std::vector<std::string>& calls = commandLine.calls;
    // A well-formed command line is read in order; --help and --version end it where they stand.
    for (const auto& [option, value] : commandLine.options) {
        std::string arg = option->name;
        if (arg == "--help" || arg == "--version") {
            std::fputs((arg == "--help" ? cli::HelpText() : cli::VersionText()).c_str(), stdout);
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--machine") {
            machineFiles.push_back(value);
        } else if (arg == "--describe") {
            describe = true;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--sysroot") {
            auto root = cli::AbsoluteDirectory(value);
            if (!root) return Misuse("--sysroot " + value + " is not a directory");
            sysroot = *root;
        } else if (arg == "--every" || arg == "--count") {
            if (!watch) watch = cli::WatchTimes{};
            std::string problem = arg == "--every" ? cli::ParseInterval(value, *watch)
                                                   : cli::ParseRounds(value, *watch);
            if (!problem.empty()) return Misuse(arg + " " + problem);
        } else if (arg == "--plugin") {
            if (value.empty()) return Misuse("--plugin needs a file name");
            pluginPath = cli::PluginFile(value);
        } else if (arg == "--host-version") {
            if (value == "none") {
                settings.version.reset();
            } else {
                auto version = cli::ParseHostVersion(value);
                if (!version)
                    return Misuse(
                        "--host-version takes a number from 0 to below 10000 or none, not " +
                        value);
                settings.version = *version;
            }
        } else {
            return Misuse(arg + " is not available in this build of plugin-host");
        }
    }
    if (pluginPath.empty()) pluginPath = cli::DefaultPlugin(error);
    if (pluginPath.empty()) {
        std::fprintf(stderr, "plugin-host: %s\n", error.c_str());
        return 1;
    }

    if (watch && !watch->interval) return Misuse("--count needs --every");
    if (watch && calls.empty()) return Misuse("--every needs at least one CALL");
    if (sysroot) macos::InstallLiveMachine(*sysroot);
    if (auto status = cli::UseDescribedMachine(machineFiles, describe)) return *status;
    host::Reset(settings);
    if (trace) {
        host::SetLogSink(&TraceHost);
        host::SetLogging(true);
        macos::SetCallSink(&TraceSystem);
        macos::SetCallLog(true);
    }
    auto plugin = host::LoadPlugin(pluginPath, false, error);
    if (!plugin) {
        Complain(error);
        return kNotLoaded;
    }
    host::RunPluginMain(*plugin);
    auto modules = host::RegisteredModules();
    auto reported = host::ReportedPluginVersion();

    nlohmann::json out;
    out["plugin"] = cli::TextJson(pluginPath);
    out["hostVersion"] =
        settings.version ? nlohmann::json(*settings.version) : nlohmann::json(nullptr);
    out["interfaceVersion"] = host::HostInterfaceVersion();
    out["reportedVersion"] = reported ? nlohmann::json(*reported) : nlohmann::json(nullptr);
    out["registered"] = !modules.empty();
    bool header = !json && !watch;  // a watch prints its rounds alone
    if (header) {
        std::printf("plugin: %s\n", host::Printable(pluginPath).c_str());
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
            std::printf("%s\n", cli::JsonText(out).c_str());
        if (!calls.empty()) {
            Complain(pluginPath + " registered no module, so " + calls.front() +
                     " cannot be evaluated");
            return Finish(kNotLoaded);
        }
        return Finish(kDone);
    }
    const host::Module& module = modules.front();
    out["module"] = cli::TextJson(module.name);
    out["constants"] = nlohmann::json::array();
    if (header)
        std::printf("module: %s (%zu methods, %zu constants)\n",
                    host::Printable(module.name).c_str(), module.methods.size(),
                    module.constants.size());
    for (const auto& constant : module.constants) {
        nlohmann::json row = {{"declaration", cli::TextJson(constant.declarationText)}};
        if (constant.declaration) {
            row["name"] = cli::TextJson(constant.declaration->name);
            row["value"] = cli::TextJson(constant.declaration->value);
        }
        out["constants"].push_back(row);
        if (header) std::printf("constant %s\n", host::Printable(constant.declarationText).c_str());
    }

    if (calls.empty()) {
        out["methods"] = nlohmann::json::array();
        for (const auto& method : module.methods) {
            auto result = host::CallMethod(method, host::PlaceholderArguments(method));
            nlohmann::json row = {{"declaration", cli::TextJson(method.declarationText)}};
            row["value"] = result.value ? cli::ValueJson(*result.value) : nlohmann::json(nullptr);
            if (!result.value) row["error"] = cli::TextJson(result.error);
            out["methods"].push_back(row);
            if (!json)
                std::printf("%s = %s\n", host::Printable(method.declarationText).c_str(),
                            result.value ? host::ValueText(*result.value).c_str()
                                         : host::Printable("error: " + result.error).c_str());
        }
    } else if (watch) {
        // One line per round, flushed, so a reader of a pipe sees each round as it comes.
        for (uint64_t round = 1; !watch->rounds || round <= *watch->rounds; ++round) {
            if (round > 1) SleepSeconds(*watch->interval);
            nlohmann::json line = {{"round", round}, {"calls", nlohmann::json::array()}};
            std::vector<std::string> texts;
            if (!EvaluateCalls(module, calls, line["calls"], texts)) return Finish(kUsageError);
            std::string text;
            for (const auto& one : texts) text += (text.empty() ? "" : "  ") + one;
            std::printf("%s\n", json ? cli::JsonText(line, false).c_str() : text.c_str());
            if (std::fflush(stdout) != 0) break;
        }
        return Finish(kDone);
    } else {
        out["calls"] = nlohmann::json::array();
        std::vector<std::string> texts;
        bool evaluated = EvaluateCalls(module, calls, out["calls"], texts);
        if (!json)  // the calls before one that cannot be evaluated are still shown
            for (const auto& text : texts) std::printf("%s\n", text.c_str());
        if (!evaluated) return Finish(kUsageError);
    }
    if (json) std::printf("%s\n", cli::JsonText(out).c_str());
    return Finish(kDone);
}
