// The XML form of a System Report: the `.spx` file System Information saves, which is what
// `system_profiler -xml` prints, an array of data-type dictionaries (`_dataType`, `_items`). A
// pure converter into the SystemReport that the text form's reader also fills; relies on the
// project's XML property-list parser.
#pragma once
#include <string_view>

#include "macos/sources/described/formats/SystemReport/SystemReport.h"

namespace macos::described {

// Whether the text is an XML property list whose root array starts with a data-type dictionary
// (a `_dataType` key in its first dictionary). Looks at the first few KiB only.
bool LooksLikeSystemProfilerXml(std::string_view text);

// The overview facts of SPHardwareDataType and SPSoftwareDataType, the hardware addresses of the
// network sections and the drives of the storage sections. A document cut short or damaged gives
// what comes before the break, with a warning on the line where reading stopped; a text that is no
// such document gives an empty report with a warning. Never throws.
SystemReport ReadSystemProfilerXml(std::string_view text);

}  // namespace macos::described
