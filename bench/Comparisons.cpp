// `make bench`: every comparison of our speed with a peer's, measured interleaved, one line
// "ratio NAME: X" each, X the median of our speed over theirs. Before each, a line of detail.
// Exits 1 when a comparison could not be measured (its line then says why). Arguments name the
// groups to run (md5, memory, report, explain, fleet; all without any) and the repetitions (31).
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "bench/Interleaved.h"
#include "bench/MD5Sides.h"
#include "bench/Processes.h"
#include "cli/Explain.h"
#include "host/PluginLoader.h"
#include "host/Registry.h"
#include "host/Runtime.h"
#include "macos/model/Machine.h"
#include "macos/sources/described/assembly/Import.h"
#include "tests/support/Captures.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Debian's python, which has python3-psutil; another python first on PATH may not.
const char* const kPython = "/usr/bin/python3";

// Times `count` calls of psutil.virtual_memory() for each number it reads, answering the
// nanoseconds on its clock; says "ready" once psutil is imported and called once.
const char* const kPsutilLoop = R"(import sys, time
try:
    import psutil
    vm = psutil.virtual_memory
    vm()
except Exception as e:
    print("error", e, flush=True)
    sys.exit(1)
clock = time.perf_counter_ns
print("ready", flush=True)
for line in sys.stdin:
    count = int(line)
    start = clock()
    for _ in range(count):
        vm()
    print(clock() - start, flush=True)
)";

bool gAllMeasured = true;

void PrintNotMeasured(const std::string& name, const std::string& why) {
    std::printf("ratio %s: not measured (%s)\n", name.c_str(), why.c_str());
    std::fflush(stdout);
    gAllMeasured = false;
}

// Runs the comparison and prints its detail and its ratio against the fastest peer, the one
// whose median ratio is lowest.
void Report(const std::string& name, const bench::Side& ours,
            const std::vector<std::pair<std::string, bench::Side>>& peers,
            const bench::Plan& plan) {
    std::vector<bench::Side> sides;
    for (const auto& peer : peers) sides.push_back(peer.second);
    bench::Outcome outcome = bench::CompareInterleaved(ours, sides, plan);
    if (outcome.medians.empty()) return PrintNotMeasured(name, outcome.error);
    std::string detail;
    double lowest = outcome.medians.front();
    for (size_t i = 0; i < peers.size(); ++i) {
        char text[128];
        std::snprintf(text, sizeof text, "%s%.3f against %s", i ? ", " : "", outcome.medians[i],
                      peers[i].first.c_str());
        detail += text;
        if (outcome.medians[i] < lowest) lowest = outcome.medians[i];
    }
    std::string times;
    for (size_t i = 0; i < outcome.secondsPerIteration.size(); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%.4g µs", i ? "/" : "",
                      outcome.secondsPerIteration[i] * 1e6);
        times += text;
    }
    std::printf("%s: %s (median of %d repetitions; per iteration %s)\n", name.c_str(),
                detail.c_str(), plan.repetitions, times.c_str());
    std::printf("ratio %s: %.2f\n", name.c_str(), lowest);
    std::fflush(stdout);
}

void CompareMD5(int repetitions) {
    using bench::MD5Path;
    const bench::Plan plan{repetitions * 3, 0.003};
    Report("md5 16KiB", bench::MD5Stream(MD5Path::Ours, 16 * 1024),
           {{"OpenSSL MD5_*", bench::MD5Stream(MD5Path::OpenSslLowLevel, 16 * 1024)},
            {"OpenSSL EVP", bench::MD5Stream(MD5Path::OpenSslEvp, 16 * 1024)}},
           plan);
    Report("md5 64B", bench::MD5Messages(MD5Path::Ours, 64),
           {{"OpenSSL MD5_*", bench::MD5Messages(MD5Path::OpenSslLowLevel, 64)},
            {"OpenSSL EVP", bench::MD5Messages(MD5Path::OpenSslEvp, 64)}},
           plan);
}

// The built plugin loaded as a host loads it, registered, and the method found once, as a host
// binds a call when it compiles the program; every sample then calls it through the host.
void CompareAvailableRAM(int repetitions) {
    const std::string name = "AvailableRAM psutil";
    host::Reset(host::Settings{});
    std::string error;
    auto plugin = host::LoadPlugin(SITQX_PLUGIN_PATH, false, error);
    if (!plugin) return PrintNotMeasured(name, error);
    host::RunPluginMain(*plugin);
    auto modules = host::RegisteredModules();
    if (modules.empty()) return PrintNotMeasured(name, "the plugin registered no module");
    const host::Method* method = host::FindMethod(modules.front(), "AvailableRAM", 0);
    if (!method) return PrintNotMeasured(name, "the module has no AvailableRAM");
    auto first = host::CallMethod(*method, {});
    if (!first.value || !std::holds_alternative<double>(*first.value) ||
        !(std::get<double>(*first.value) > 0))
        return PrintNotMeasured(name, "AvailableRAM gives no free memory on this machine");

    bench::Side ours = [method](uint64_t iterations) -> std::optional<double> {
        bool ok = true;
        double took = bench::TimeRuns(iterations, [&] {
            auto result = host::CallMethod(*method, {});
            ok &= result.value && std::holds_alternative<double>(*result.value);
        });
        return ok ? std::optional<double>(took) : std::nullopt;
    };

    bench::Child python;
    if (!python.Start({kPython, "-c", kPsutilLoop}, error)) return PrintNotMeasured(name, error);
    auto ready = python.ReadLine();
    if (!ready || *ready != "ready")
        return PrintNotMeasured(
            name, std::string(kPython) + " with psutil: " + (ready ? *ready : "no answer"));
    bench::Side psutil = [&python](uint64_t iterations) -> std::optional<double> {
        if (!python.Send(std::to_string(iterations) + "\n")) return std::nullopt;
        auto line = python.ReadLine();
        if (!line) return std::nullopt;
        char* end = nullptr;
        double nanoseconds = std::strtod(line->c_str(), &end);
        if (end == line->c_str() || *end) return std::nullopt;
        return nanoseconds * 1e-9;
    };
    Report(name, ours, {{"psutil.virtual_memory()", psutil}}, bench::Plan{repetitions, 0.02});
}

// What explaining MachineID costs beside a plain call, on the largest capture: the plain call
// through the host against the explanation --explain MachineID prints (the call with its service
// calls recorded, each fact's origin, the processor name, the digest, the text). The ratio is
// the explanation's speed over the plain call's, as every ratio here is ours over theirs; it is to
// stay at 0.5 or above (an explanation at most twice the plain call's time).
void CompareExplainMachineID(int repetitions) {
    const std::string name = "explain MachineID";
    auto loaded = macos::described::LoadMachineFiles(
        {testing_support::CapturePath("macmini3-1_10.7_ioreg-lw0.txt")});
    if (loaded.error) return PrintNotMeasured(name, *loaded.error);
    macos::InstallMachine(std::move(loaded.machine));
    host::Reset(host::Settings{});
    std::string error;
    auto plugin = host::LoadPlugin(SITQX_PLUGIN_PATH, true, error);
    if (!plugin) return PrintNotMeasured(name, error);
    host::RunPluginMain(*plugin);
    auto modules = host::RegisteredModules();
    if (modules.empty()) return PrintNotMeasured(name, "the plugin registered no module");
    const host::Module module = modules.front();
    const host::Method* method = host::FindMethod(module, "MachineID", 0);
    if (!method) return PrintNotMeasured(name, "the module has no MachineID");

    bench::Side plain = [method](uint64_t iterations) -> std::optional<double> {
        bool ok = true;
        double took = bench::TimeRuns(iterations, [&] {
            auto result = host::CallMethod(*method, {});
            ok &= result.value && std::holds_alternative<host::StringValue>(*result.value);
        });
        return ok ? std::optional<double>(took) : std::nullopt;
    };
    bench::Side explained = [&module](uint64_t iterations) -> std::optional<double> {
        bool ok = true;
        double took = bench::TimeRuns(iterations, [&] {
            cli::MachineIDExplanation id = cli::ExplainMachineID(module);
            ok &= !cli::ExplanationLines(id.call, &id).empty() && id.call.value.has_value();
        });
        return ok ? std::optional<double>(took) : std::nullopt;
    };
    Report(name, explained, {{"a plain MachineID call", plain}}, bench::Plan{repetitions, 0.02});
}

void CompareWholeReport(int repetitions) {
    Report("plugin-host report", bench::ProcessRuns({testing_support::PluginHostPath(), "--json"}),
           {{"python3 psutil.virtual_memory()",
             bench::ProcessRuns({kPython, "-c", "import psutil; psutil.virtual_memory()"})}},
           bench::Plan{repetitions, 0.1});
}

// The shared captures of each Mac, a folder's worth each: a fleet's folders take them in turn.
const std::vector<std::vector<const char*>> kFleetMacs = {
    {"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt", "macmini3-1_10.7_system_profiler-mini.txt"},
    {"macbookpro8-3_10.6.6_ioreg-l.txt", "macbookpro8-3_10.6.6_system_profiler.spx"},
    {"powermac11-2_10.5.8_system_profiler.txt"},
    {"macbookair10-1_11.2.3_system_profiler_anonymised.txt"},
    {"macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt"},
    {"macbookpro18-1_14.4.1_sysctl-a.txt", "intel-mac_vm_stat.txt"},
};

// One --fleet run over 300 folders of the shared captures (300 records, most of them flagged as
// repeats of an earlier one) against one plugin-host --machine process a folder, one after the
// other, as a shell loop over the folders runs them; both answer the fleet's default calls.
void CompareFleet(int repetitions) {
    const std::string name = "fleet";
    testing_support::TemporaryFolder fleet;
    if (fleet.path().empty()) return PrintNotMeasured(name, "no temporary folder");
    std::vector<std::string> folders;
    for (int i = 0; i < 300; ++i) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "mac%03d", i);
        for (const char* capture : kFleetMacs[i % kFleetMacs.size()]) {
            std::string text = testing_support::ReadFile(testing_support::CapturePath(capture));
            if (text.empty()) return PrintNotMeasured(name, std::string(capture) + " cannot be read");
            fleet.Write(std::string(folder) + "/" + capture, text);
        }
        folders.push_back(fleet.Path(folder));
    }
    const std::vector<std::string> calls = {"MacModel", "MacSerialNumber", "OSVersionString",
                                            "PhysicalRAM", "ProcessorCount", "CPUSpeed",
                                            "MACAddressString", "HardDiscSerial", "MachineID"};
    std::vector<std::vector<std::string>> loop;
    for (const auto& folder : folders) {
        std::vector<std::string> command = {testing_support::PluginHostPath(), "-q", "--machine", folder};
        command.insert(command.end(), calls.begin(), calls.end());
        loop.push_back(command);
    }
    std::vector<bench::Side> oneByOne;
    for (const auto& command : loop) oneByOne.push_back(bench::ProcessRuns(command));
    bench::Side theirs = [oneByOne](uint64_t iterations) -> std::optional<double> {
        double took = 0;
        for (const auto& run : oneByOne) {
            auto one = run(iterations);
            if (!one) return std::nullopt;
            took += *one;
        }
        return took;
    };
    Report(name, bench::ProcessRuns({testing_support::PluginHostPath(), "-q", "--fleet", fleet.path()}),
           {{"one plugin-host --machine a Mac, one after the other", theirs}},
           bench::Plan{std::max(3, repetitions / 6), 0.1});
}

}  // namespace

int main(int argc, char** argv) {
    // A peer that goes away must fail its sample, not end the benchmark.
    signal(SIGPIPE, SIG_IGN);
    int repetitions = 31;
    std::vector<std::string> groups;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--repetitions" && i + 1 < argc) {
            repetitions = std::atoi(argv[++i]);
        } else if (arg == "md5" || arg == "memory" || arg == "report" || arg == "explain" ||
                   arg == "fleet") {
            groups.push_back(arg);
        } else {
            std::fprintf(stderr, "usage: %s [--repetitions N] [md5] [memory] [report] [explain] [fleet]\n", argv[0]);
            return 2;
        }
    }
    auto wanted = [&groups](const char* group) {
        return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    if (repetitions < 1) {
        std::fprintf(stderr, "%s: --repetitions takes a positive number\n", argv[0]);
        return 2;
    }
    if (wanted("md5")) CompareMD5(repetitions);
    if (wanted("memory")) CompareAvailableRAM(repetitions);
    if (wanted("report")) CompareWholeReport(repetitions);
    if (wanted("explain")) CompareExplainMachineID(repetitions);
    if (wanted("fleet")) CompareFleet(repetitions);
    return gAllMeasured ? 0 : 1;
}
