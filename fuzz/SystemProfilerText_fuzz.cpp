// Any bytes as System Profiler text: never a crash or a hang, warnings and facts only for lines
// the text has, and facts that a machine file can state and read back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerText.h"
#include "macos/sources/described/formats/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LooksLikeSystemProfilerText(text);
    SystemReport report = ReadSystemProfilerText(text);
    // Lines as the readers count them: LF, CRLF and CR alone each end one.
    size_t lines = LineAt(text, text.size());
    for (const auto& warning : report.warnings)
        if (warning.line == 0 || warning.line > lines) std::abort();
    for (const auto& fact : report.facts)
        if (fact && (fact->line == 0 || fact->line > lines)) std::abort();
    for (const auto& drive : report.drives)
        if (drive.line == 0 || drive.line > lines) std::abort();
    Imported read = FromSystemReport(std::move(report));
    for (const auto& warning : read.warnings)
        if (warning.line == 0 || warning.line > lines) std::abort();
    if (ReadMachineFile(WriteMachineFile(read.machine)).error) std::abort();
    return 0;
}
