// The JSON form of a System Report, what `system_profiler -json` prints (10.15 and later): one
// object keyed by data type, each a list of the items an `.spx` holds under `_items`. A pure
// converter into the SystemReport that the other forms' readers fill; relies on nlohmann-json
// through JsonTree.h.
#pragma once
#include <string_view>

#include "macos/sources/described/formats/SystemReport/SystemReport.h"

namespace macos::described {

// Whether a key is the name of a data type: "SP", letters and digits, "DataType".
bool IsDataTypeName(std::string_view key);

// Whether the text is a JSON object whose top-level keys, as far as its first 64 KiB show them,
// include a data type and no key of a machine file.
bool LooksLikeSystemProfilerJson(std::string_view text);

// The overview facts of SPHardwareDataType and SPSoftwareDataType, the hardware addresses of the
// network sections and the drives of the storage sections, each with the line of its value; other
// data types and keys are passed over. A text cut short or damaged gives what comes before the
// break, with a warning on the line where reading stopped; a text that is no JSON object gives an
// empty report with a warning. Never throws.
SystemReport ReadSystemProfilerJson(std::string_view text);

}  // namespace macos::described
