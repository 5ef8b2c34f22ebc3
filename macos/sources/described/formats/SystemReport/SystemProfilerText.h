// The text `system_profiler` prints (System Information's report saved as text), every release
// from 10.3 on: sections whose titles end in a colon, nested by indentation, holding
// "Label: value" lines. A pure converter from text to what the report states (SystemReport.h);
// the same label can stand in many sections ("Serial Number", "MAC Address"), so each fact is
// read from its own section only.
#pragma once
#include <string_view>

#include "macos/sources/described/formats/SystemReport/SystemReport.h"

namespace macos::described {

// Whether the text starts as a report: a section title at the left margin, a known one among the
// first titles there, and indented lines below it.
bool LooksLikeSystemProfilerText(std::string_view text);
// What the report states: the overview facts, the interfaces' addresses and the drives.
SystemReport ReadSystemProfilerText(std::string_view text);

}  // namespace macos::described
