// How long each reader of a described machine takes over the captures in tests/captures/: the
// ioreg dump of the Mac mini (the largest ioreg, about 0.7 MB), the sysctl outputs, vm_stat, a
// sw_vers text, the Power Mac G5's System Report as text, the MacBook Pro 8,3's in its XML form
// (about 1.4 MB) and the same report in its JSON form (written from the `.spx` as
// `system_profiler -json` prints it, about 0.9 MB), the machine file of the Mac mini, and the
// whole load with its file reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "macos/sources/described/assembly/Import.h"
#include "codecs/Utf16.h"
#include "codecs/Utf8.h"
#include "macos/sources/described/formats/IoregPlist.h"
#include "macos/sources/described/formats/IoregText.h"
#include "macos/sources/described/formats/TextEncoding.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/SwVersText.h"
#include "macos/sources/described/formats/SysctlText.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerJson.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerText.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"
#include "macos/sources/described/formats/SystemReport/SystemReport.h"
#include "macos/sources/described/formats/VmStatText.h"
#include "tests/support/Captures.h"
#include "tests/support/IoregPlistWriter.h"
#include "tests/support/ReportJson.h"

namespace {
using namespace macos::described;

using testing_support::CapturePath;

std::string Text(const std::string& name) {
    std::string text = testing_support::CaptureText(name);
    if (text.empty()) {
        std::fprintf(stderr, "importer_bench: cannot read %s\n", name.c_str());
        std::exit(1);
    }
    return text;
}

template <typename Read>
void Run(benchmark::State& state, const std::string& text, Read read) {
    for (auto _ : state) {
        auto result = read(text);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The largest ioreg capture, which must read in well under a tenth of a second.
void Ioreg(benchmark::State& state) {
    const std::string text = Text("macmini3-1_10.7_ioreg-lw0.txt");
    size_t entries = 0;
    for (auto _ : state) {
        auto dump = ReadIoreg(text);
        entries = dump.entries.size();
        benchmark::DoNotOptimize(dump);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["entries"] = double(entries);
}
void SysctlMacMini(benchmark::State& state) {
    Run(state, Text("macmini3-1_10.7_sysctl.txt"),
        [](const std::string& t) { return ReadSysctl(t); });
}
void SysctlAppleSilicon(benchmark::State& state) {
    Run(state, Text("macbookpro18-1_14.4.1_sysctl-a.txt"),
        [](const std::string& t) { return ReadSysctl(t); });
}
void VmStat(benchmark::State& state) {
    Run(state, Text("intel-mac_vm_stat.txt"), [](const std::string& t) { return ReadVmStat(t); });
}
// A full System Report as text, read and mapped.
void SystemProfilerText(benchmark::State& state) {
    Run(state, Text("powermac11-2_10.5.8_system_profiler.txt"),
        [](const std::string& t) { return FromSystemReport(ReadSystemProfilerText(t)); });
}
void SwVers(benchmark::State& state) {
    Run(state, "ProductName:\tMac OS X\nProductVersion:\t10.6.6\nBuildVersion:\t10J3210\n",
        [](const std::string& t) { return ReadSwVers(t); });
}
// The largest report (1.4 MB), which must read in well under a tenth of a second too.
void SystemProfilerXml(benchmark::State& state) {
    Run(state, Text("macbookpro8-3_10.6.6_system_profiler.spx"),
        [](const std::string& t) { return ReadSystemProfilerXml(t); });
}
// The same report as JSON, which must read within twice the time of its XML form.
void SystemProfilerJson(benchmark::State& state) {
    Run(state, testing_support::ReportJsonOfSpx(Text("macbookpro8-3_10.6.6_system_profiler.spx")),
        [](const std::string& t) { return ReadSystemProfilerJson(t); });
}
// The largest ioreg capture in the form ioreg -a prints, made from what its text gives.
void IoregPlist(benchmark::State& state) {
    Run(state, testing_support::IoregPlistOf(ReadIoreg(Text("macmini3-1_10.7_ioreg-lw0.txt"))),
        [](const std::string& t) { return ImportIoregPlist(t, {}); });
}
// The same capture saved as UTF-16 (little-endian, with its mark): decoded to UTF-8 once, as a
// file's bytes are where they are read, then read; beside Ioreg, what the decoding costs.
void IoregUTF16(benchmark::State& state) {
    const std::string text = Text("macmini3-1_10.7_ioreg-lw0.txt");
    std::string utf16 = "\xFF\xFE";
    for (size_t at = 0; at < text.size();) {
        codecs::DecodeStep step = codecs::UTF8At(text, at);
        codecs::AppendUTF16(utf16, step.code, codecs::ByteOrder::kLittleEndian);
        at += step.length;
    }
    for (auto _ : state) {
        std::string bytes = utf16;
        ToCaptureText(bytes);
        benchmark::DoNotOptimize(ReadIoreg(bytes));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(utf16.size()));
}
// The Mac mini's two captures as one machine file, read and written.
std::string MacMiniMachineFile() {
    auto loaded = LoadMachineFiles(
        {CapturePath("macmini3-1_10.7_ioreg-lw0.txt"), CapturePath("macmini3-1_10.7_sysctl.txt")});
    return WriteMachineFile(loaded.machine, loaded.ioKitClasses);
}
void MachineFileRead(benchmark::State& state) {
    Run(state, MacMiniMachineFile(), [](const std::string& t) { return ReadMachineFile(t); });
}
void MachineFileWrite(benchmark::State& state) {
    Imported read = ReadMachineFile(MacMiniMachineFile());
    for (auto _ : state) benchmark::DoNotOptimize(WriteMachineFile(read.machine));
}
void LoadMacMini(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadMachineFiles(
            {CapturePath("macmini3-1_10.7_ioreg-lw0.txt"), CapturePath("macmini3-1_10.7_sysctl.txt")}));
}

BENCHMARK(Ioreg)->Unit(benchmark::kMillisecond);
BENCHMARK(IoregPlist)->Unit(benchmark::kMillisecond);
BENCHMARK(IoregUTF16)->Unit(benchmark::kMillisecond);
BENCHMARK(SysctlMacMini)->Unit(benchmark::kMicrosecond);
BENCHMARK(SysctlAppleSilicon)->Unit(benchmark::kMicrosecond);
BENCHMARK(VmStat)->Unit(benchmark::kMicrosecond);
BENCHMARK(SwVers)->Unit(benchmark::kMicrosecond);
BENCHMARK(SystemProfilerText)->Unit(benchmark::kMicrosecond);
BENCHMARK(SystemProfilerXml)->Unit(benchmark::kMillisecond);
BENCHMARK(SystemProfilerJson)->Unit(benchmark::kMillisecond);
BENCHMARK(MachineFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(MachineFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadMacMini)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
