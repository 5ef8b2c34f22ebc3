// Any bytes as vm_stat output: never a crash or a hang, a warning only for a line the text has,
// and facts that a machine file can state and read back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/VmStatText.h"
#include "macos/sources/described/formats/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LooksLikeVmStat(text);
    Imported read = ReadVmStat(text);
    size_t lines = macos::described::LineAt(text, text.size());
    for (const auto& warning : read.warnings)
        if (warning.line == 0 || warning.line > lines) std::abort();
    if (ReadMachineFile(WriteMachineFile(read.machine)).error) std::abort();
    return 0;
}
