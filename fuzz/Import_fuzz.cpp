// Any bytes as a file given to --machine: the format chosen by content and the file read as it,
// never a crash or a hang; what loads is a machine a machine file states and reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "macos/sources/described/assembly/Import.h"
#include "macos/sources/described/assembly/Merge.h"
#include "macos/sources/described/formats/Formats.h"
#include "macos/sources/described/formats/MachineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Imported read = ReadDescription(text);
    if (read.error) {
        if (!read.warnings.empty() || StatesAnyFact(read)) std::abort();
        return 0;
    }
    Imported merged;
    Merge(merged, std::move(read));
    if (ReadMachineFile(WriteMachineFile(merged.machine, merged.ioKitClasses)).error) std::abort();
    return 0;
}
