// One row per method, in the order programs see them; the declaration text is host-language text,
// registered exactly as written.
#include "frame/ModuleTable.h"

#include <cstddef>

#include "sysinfo/Memory.h"

namespace {

#define METHOD(function, declaration) \
    { reinterpret_cast<REALproc>(function), nullptr, declaration, 4, 0, 0 }

REALmethodDefinition sMethods[] = {
    METHOD(PhysicalRAM, "PhysicalRAM as double"),
    METHOD(AvailableRAM, "AvailableRAM as double"),
    METHOD(LogicalRAM, "LogicalRAM as double"),
};

#undef METHOD

REALconstant sConstants[] = {
    {"kProcessorCountDefault = 0", {}},
    {"kProcessorCountLogical = 1", {}},
    {"kProcessorCountPhysical = 2", {}},
};

template <typename T, std::size_t N>
constexpr REALword RowCount(T (&)[N]) { return REALword(N); }

}  // namespace

REALmoduleDefinition SystemInformationTQXModule = {
    12,
    "SystemInformationTQX",
    sMethods, RowCount(sMethods),
    sConstants, RowCount(sConstants),
    nullptr, 0,
    nullptr, 0,
    nullptr, 0,
    {0, 0, 0, 0},
};
