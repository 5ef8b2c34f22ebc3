// Any bytes as a machine file: never a crash, a hang or an exception, errors of one line, and a
// file that reads writes out as one that reads back to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "macos/sources/described/formats/MachineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Imported read = ReadMachineFile(text);
    if (read.error) {
        if (read.error->message.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    std::string written = WriteMachineFile(read.machine, read.ioKitClasses);
    Imported again = ReadMachineFile(written);
    if (again.error || !again.warnings.empty() ||
        WriteMachineFile(again.machine, again.ioKitClasses) != written) {
        std::fprintf(stderr, "a machine file that read did not come back the same\n");
        std::abort();
    }
    return 0;
}
