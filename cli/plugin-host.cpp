// The command-line host: loads the plugin, lets it register its module, and prints every method
// with its value, or evaluates the calls named on the command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CallCheck.h"
#include "cli/CommandLine.h"
#include "cli/Compare.h"
#include "cli/DescribedMachine.h"
#include "cli/Explain.h"
#include "cli/Fleet.h"
#include "cli/EndingSignals.h"
#include "cli/JsonOutput.h"
#include "cli/Meaningless.h"
#include "cli/Options.h"
#include "cli/PlainValue.h"
#include "cli/PluginLocation.h"
#include "cli/StandardError.h"
#include "cli/StandardOutput.h"
#include "cli/Suggestion.h"
#include "cli/Timestamp.h"
#include "host/Encodings.h"
#include "host/PluginFaults.h"
#include "host/PluginLoader.h"
#include "host/Registry.h"
#include "host/Runtime.h"
#include "host/TextOutput.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"
#include "macos/sources/live/LiveMachine.h"

namespace {

// --trace: every service call of both layers, as it is made, on standard error.
void TraceHost(const std::string& line) { cli::PrintErrorLine("host: " + line); }
void TraceSystem(const std::string& line) { cli::PrintErrorLine("os: " + line); }

// Exit statuses: 0 success, 1 the plugin cannot be loaded, 2 a usage error, an unknown method or
// a bad option value, 3 the plugin misused the host or left objects alive, 4 standard output could
// not be written.
enum Status { kDone = 0, kNotLoaded = 1, kUsageError = 2, kPluginFault = 3, kNotWritten = 4 };

void Complain(const std::string& message) { cli::PrintErrorLine("plugin-host: " + message); }

int Misuse(const std::string& message) {
    Complain(message);
    return kUsageError;
}

// What was printed, checked: 0, or 4 with its line on standard error.
int Written() { return cli::FlushStandardOutput() ? kDone : kNotWritten; }

// The end of every run that loaded the plugin: what the plugin left wrong, one line each, and
// whether everything printed reached standard output. A status already set stays; of the two
// checks, the plugin's fault is the one reported by the status.
int Finish(int status) {
    auto faults = host::PluginFaultsAtExit();
    for (const auto& fault : faults) Complain(fault);
    int written = Written();
    if (status != kDone) return status;
    if (!faults.empty()) return kPluginFault;
    return written;
}

// An explanation or a comparison made in memory, then printed as the rest of the output is, so a
// reader gone away or a full device ends it as it ends every other output.
template <typename Run>
int PrintedFrom(Run run) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (!memory) {
        Complain("no memory for the output");
        return kNotWritten;
    }
    int status = run(memory);
    std::fclose(memory);
    cli::Print(std::string(buffer, size));
    std::free(buffer);
    return status;
}

// How the answers are printed.
enum class Form { kText, kJson, kValues };

// Warnings go to standard error, each once a run, unless --quiet.
bool gQuiet = false;
std::vector<std::string> gWarned;
void Warn(const std::string& message) {
    if (gQuiet || std::find(gWarned.begin(), gWarned.end(), message) != gWarned.end()) return;
    gWarned.push_back(message);
    Complain("warning: " + message);
}

// A method's answer, with a warning beside it when it tells nothing of the machine.
void WarnOfMeaninglessAnswer(const host::CallResult& result) {
    if (!result.value || !result.method || !result.method->declaration) return;
    if (auto warning = cli::MeaninglessAnswer(result.method->declaration->name, *result.value))
        Warn(*warning);
}

// Evaluates the calls in order, adding a JSON row for each and its text in the form asked for;
// false, with the line on standard error, at the first that cannot be evaluated (checked already,
// so only a plugin that answers wrongly, a string the host never made, stops here).
bool EvaluateCalls(const host::Module& module, const std::vector<std::string>& calls, Form form,
                   nlohmann::json& rows, std::vector<std::string>& texts) {
    for (const auto& call : calls) {
        auto result = host::Evaluate(module, call);
        if (!result.value) {
            Complain(cli::CallProblem(module, call, result));
            return false;
        }
        WarnOfMeaninglessAnswer(result);
        rows.push_back(cli::CallJson(call, result));
        texts.push_back(form == Form::kValues
                            ? cli::PlainValueText(*result.value)
                            : host::Printable(call) + " = " + host::ValueText(*result.value));
    }
    return true;
}

// The header of the full listing, and of the calls' lines with --verbose: the plugin, the host's
// version, the interface's, and the module (nullptr: none registered).
std::string HeaderText(const std::string& pluginPath, const host::Settings& settings,
                       const std::optional<int32_t>& reported, const host::Module* module) {
    std::string text = "plugin: " + host::Printable(pluginPath) + "\n";
    text += "host version: " +
            (settings.version ? host::DoubleText(*settings.version) : std::string("none")) + "\n";
    text += "interface version: " + std::to_string(host::HostInterfaceVersion()) +
            " (reported by the plugin: " +
            (reported ? std::to_string(*reported) : std::string("none")) + ")\n";
    if (!module) return text + "module: not registered\n";
    return text + "module: " + host::Printable(module->name) + " (" +
           std::to_string(module->methods.size()) + " methods, " +
           std::to_string(module->constants.size()) + " constants)\n";
}

// Every method's declaration, one per line, in the module's order; with json, the report's
// header, the module, its constants and the declarations, one JSON object.
int ListMethods(const host::Module& module, nlohmann::json* json) {
    if (json) {
        cli::Print(cli::JsonText(cli::DeclarationsJson(module, *json)) + "\n");
        return Finish(kDone);
    }
    for (const auto& method : module.methods)
        cli::Print(host::Printable(method.declarationText) + "\n");
    return Finish(kDone);
}

// --every: the calls again and again, one line per round (with --value the values tab-separated,
// so a log holds one line a round whatever the calls), each written whole as it comes, so a
// reader of a pipe sees each round as it comes and an ending signal never leaves a round cut.
// With --timestamp a text line begins with the round's time; a JSON round always has its "time".
// The header, when asked for, goes out whole with the first round.
int Watch(const host::Module& module, const std::vector<std::string>& calls, Form form,
          const cli::WatchTimes& watch, bool timestamp, std::string header) {
    cli::CatchEndingSignals();
    const char* between = form == Form::kValues ? "\t" : "  ";
    for (uint64_t round = 1; !watch.rounds || round <= *watch.rounds; ++round) {
        if (round > 1) cli::SleepUnlessEnded(*watch.interval);
        std::string time = cli::Rfc3339Now();
        nlohmann::json line = {{"round", round}, {"time", time},
                               {"calls", nlohmann::json::array()}};
        std::vector<std::string> texts;
        if (!EvaluateCalls(module, calls, form, line["calls"], texts)) return Finish(kUsageError);
        if (timestamp) texts.insert(texts.begin(), time);
        std::string text;
        for (size_t i = 0; i < texts.size(); ++i) text += (i ? between : "") + texts[i];
        text = (form == Form::kJson ? cli::JsonText(line, false) : text) + "\n";
        if (round == 1) text = std::move(header) + text;
        bool written;
        {
            cli::EndingSignalsLetThrough signals;
            written = cli::WriteWhole(text, &cli::EndingSignalCaught);
        }
        cli::EndIfSignalled();
        if (!written) return Finish(kNotWritten);
    }
    return Finish(kDone);
}

}  // namespace

int main(int argc, char** argv) {
    cli::CatchBrokenPipes();
    std::string pluginPath;
    host::Settings settings;
    Form form = Form::kText;
    bool trace = false, list = false, explain = false, compare = false;
    bool verbose = false, timestamp = false;
    std::optional<std::string> sysroot;
    std::optional<cli::WatchTimes> watch;
    std::vector<std::string> machineFiles;
    bool describe = false;
    std::optional<cli::FleetRun> fleet;
    std::optional<unsigned> jobs;
    cli::CommandLine commandLine;
    std::string error;
    if (!cli::ParseCommandLine(argc, argv, commandLine, error)) return Misuse(error);
    std::vector<std::string> calls = commandLine.calls;
    // A well-formed command line is read in order; --help and --version end it where they stand.
    for (const auto& [option, value] : commandLine.options) {
        std::string arg = option->name;
        if (arg == "--help" || arg == "--version") {
            cli::Print(arg == "--help" ? cli::HelpText() : cli::VersionText());
            return Written();
        } else if (arg == "--json" || arg == "--value") {
            Form asked = arg == "--json" ? Form::kJson : Form::kValues;
            if (form != Form::kText && form != asked)
                return Misuse("--json and --value cannot be combined");
            form = asked;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--explain") {
            explain = true;
        } else if (arg == "--compare") {
            compare = true;
        } else if (arg == "--machine") {
            machineFiles.push_back(value);
        } else if (arg == "--fleet") {
            if (!fleet) fleet = cli::FleetRun{};
            fleet->dirs.push_back(value);
        } else if (arg == "--jobs") {
            unsigned count = 0;
            std::string problem = cli::ParseJobs(value, count);
            if (!problem.empty()) return Misuse("--jobs " + problem);
            jobs = count;
        } else if (arg == "--describe") {
            describe = true;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--quiet") {
            gQuiet = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--timestamp") {
            timestamp = true;
        } else if (arg == "--sysroot") {
            auto root = cli::AbsoluteDirectory(value);
            if (!root) return Misuse("--sysroot " + value + " is not a directory");
            if (!cli::HoldsProcOrSys(*root))
                return Misuse("--sysroot " + value +
                              " holds neither proc nor sys: no dump of a Linux machine");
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
                    return Misuse("--host-version " +
                                  host::RangeProblem("a number", "0", "below 10000 or none", value));
                settings.version = *version;
            }
        } else {
            return Misuse(arg + " is not available in this build of plugin-host");
        }
    }
    if (jobs && !fleet) return Misuse("--jobs needs --fleet");
    if (fleet) {
        // One machine at a time is what the other modes answer; a fleet is many.
        const std::pair<bool, const char*> others[] = {
            {explain, "--explain"},       {compare, "--compare"},     {watch.has_value(), "--every"},
            {describe, "--describe"},     {!machineFiles.empty(), "--machine"},
            {sysroot.has_value(), "--sysroot"}, {list, "--list"}, {trace, "--trace"},
        };
        for (const auto& [given, name] : others)
            if (given) return Misuse(std::string("--fleet cannot be combined with ") + name + ", for now");
        // Folders named after --fleet's, before the first call, are the fleet's too.
        while (!calls.empty() && cli::AbsoluteDirectory(calls.front())) {
            fleet->dirs.push_back(calls.front());
            calls.erase(calls.begin());
        }
        for (const auto& dir : fleet->dirs)
            if (!cli::AbsoluteDirectory(dir)) return Misuse("--fleet " + dir + " is not a folder");
    }

    if (pluginPath.empty()) pluginPath = cli::DefaultPlugin(error);
    if (pluginPath.empty()) {
        Complain(error);
        return kNotLoaded;
    }

    if (watch && !watch->interval) return Misuse("--count needs --every");
    // A single answer's time is the moment it is asked, which the caller knows better than a line
    // of ours: so the time is for the rounds of a watch alone.
    if (timestamp && !watch) return Misuse("--timestamp needs --every");
    if (verbose && (form != Form::kText || list || explain || compare || fleet || describe))
        return Misuse("--verbose adds the header to the text of the calls: not with --json, "
                      "--value, --list, --explain, --compare, --fleet or --describe");
    if (watch && calls.empty()) return Misuse("--every needs at least one CALL");
    if (form == Form::kValues && calls.empty() && !fleet)
        return Misuse("--value needs at least one CALL");
    // --explain's calls and --compare's OLD and NEW are theirs: their own check below names the
    // option they cannot go with, rather than calling those words calls.
    if (list && !explain && !compare) {
        const std::pair<bool, const char*> others[] = {
            {describe, "--describe"}, {watch.has_value(), "--every"}, {form == Form::kValues, "--value"}};
        for (const auto& [given, name] : others)
            if (given) return Misuse(std::string("--list cannot be combined with ") + name);
        if (!calls.empty()) return Misuse("--list takes no CALL, not " + calls.front());
    }
    if (describe && !calls.empty() && !explain && !compare)
        return Misuse("--describe prints the whole machine and takes no CALL, not " + calls.front());
    if (sysroot && !machineFiles.empty())
        return Misuse("--machine and --sysroot each name the machine: give one of them");
    if (std::count(machineFiles.begin(), machineFiles.end(), "-") > 1)
        return Misuse("--machine - reads standard input, which can be read once");
    if (explain || compare) {
        const char* name = explain ? "--explain" : "--compare";
        if (explain && compare) return Misuse("--explain and --compare cannot be combined");
        const std::pair<bool, const char*> others[] = {
            {watch.has_value(), "--every"}, {list, "--list"}, {describe, "--describe"},
            {form == Form::kValues, "--value"}};
        for (const auto& [given, other] : others)
            if (given) return Misuse(std::string(name) + " cannot be combined with " + other);
        if (explain && calls.empty()) return Misuse("--explain needs at least one CALL");
    }
    if (compare) {
        if (calls.size() < 2) return Misuse("--compare needs OLD and NEW, then any CALL");
        if (sysroot || !machineFiles.empty())
            return Misuse("--compare names both machines itself: no --machine or --sysroot");
        std::vector<std::string> compared(calls.begin() + 2, calls.end());
        int status = PrintedFrom([&](FILE* out) {
            return cli::RunCompare(calls[0], calls[1], compared, pluginPath, settings,
                                   form == Form::kJson, out);
        });
        int written = Written();
        return written != kDone ? written : status;
    }
    if (sysroot) macos::InstallLiveMachine(*sysroot);
    // A fleet's calls are checked on a machine of no facts, so nothing of this one is read; each
    // Mac is answered on a load of its own.
    if (fleet) macos::InstallMachine(macos::Machine{});
    if (auto status = cli::UseDescribedMachine(machineFiles, describe, gQuiet)) return *status;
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
    if (fleet) {
        if (modules.empty()) {
            Complain(pluginPath + " registered no module, so no Mac of the fleet can be answered");
            return Finish(kNotLoaded);
        }
        if (auto problem = cli::FirstCallProblem(modules.front(), calls)) {
            Complain(*problem);
            return Finish(kUsageError);
        }
        fleet->calls = calls;
        fleet->pluginPath = pluginPath;
        fleet->settings = settings;
        fleet->form = form == Form::kJson     ? cli::FleetForm::kJson
                      : form == Form::kValues ? cli::FleetForm::kValues
                                              : cli::FleetForm::kText;
        fleet->jobs = jobs ? *jobs : cli::DefaultJobs();
        fleet->quiet = gQuiet;
        return Finish(cli::RunFleet(*fleet));
    }

    nlohmann::json out;
    out["plugin"] = cli::TextJson(pluginPath);
    out["hostVersion"] =
        settings.version ? nlohmann::json(*settings.version) : nlohmann::json(nullptr);
    out["interfaceVersion"] = host::HostInterfaceVersion();
    out["reportedVersion"] = reported ? nlohmann::json(*reported) : nlohmann::json(nullptr);
    out["registered"] = !modules.empty();
    // The full listing has a header and the constants; the calls' lines stand alone, for a script
    // to read, unless --verbose asks for the header.
    bool header = form == Form::kText && !list && !explain && (calls.empty() || verbose);
    if (modules.empty()) {
        if (header && !watch)
            cli::Print(HeaderText(pluginPath, settings, reported, nullptr));
        else if (form == Form::kJson)
            cli::Print(cli::JsonText(out) + "\n");
        if (!calls.empty() || list) {
            Complain(pluginPath + " registered no module, so " +
                     (list ? std::string("no method") : calls.front()) + " cannot be " +
                     (list ? "listed" : "evaluated"));
            return Finish(kNotLoaded);
        }
        return Finish(kDone);
    }
    const host::Module& module = modules.front();
    // Every call is checked before anything is printed: a bad one among good ones prints nothing.
    if (auto problem = cli::FirstCallProblem(module, calls)) {
        Complain(*problem);
        return Finish(kUsageError);
    }
    if (list) return ListMethods(module, form == Form::kJson ? &out : nullptr);
    if (explain) {
        return Finish(PrintedFrom(
            [&](FILE* out) { return cli::RunExplain(module, calls, form == Form::kJson, out); }));
    }
    if (watch)
        return Watch(module, calls, form, *watch, timestamp,
                     header ? HeaderText(pluginPath, settings, reported, &module) : "");
    out["module"] = cli::TextJson(module.name);
    out["constants"] = nlohmann::json::array();
    if (header) cli::Print(HeaderText(pluginPath, settings, reported, &module));
    for (const auto& constant : module.constants) {
        nlohmann::json row = {{"declaration", cli::TextJson(constant.declarationText)}};
        if (constant.declaration) {
            row["name"] = cli::TextJson(constant.declaration->name);
            row["value"] = cli::TextJson(constant.declaration->value);
        }
        out["constants"].push_back(row);
        if (header && calls.empty())
            cli::Print("constant " + host::Printable(constant.declarationText) + "\n");
    }

    if (calls.empty()) {
        out["methods"] = nlohmann::json::array();
        for (const auto& method : module.methods) {
            auto result = host::CallMethod(method, host::PlaceholderArguments(method));
            WarnOfMeaninglessAnswer(result);
            out["methods"].push_back(cli::MethodJson(method, result));
            if (form == Form::kText)
                cli::Print(host::Printable(method.declarationText) + " = " +
                           (result.value ? host::ValueText(*result.value)
                                         : host::Printable("error: " + result.error)) +
                           "\n");
        }
    } else {
        out["calls"] = nlohmann::json::array();
        std::vector<std::string> texts;
        if (!EvaluateCalls(module, calls, form, out["calls"], texts)) return Finish(kUsageError);
        if (form != Form::kJson)
            for (const auto& text : texts) cli::Print(text + "\n");
    }
    if (form == Form::kJson) cli::Print(cli::JsonText(out) + "\n");
    return Finish(kDone);
}
