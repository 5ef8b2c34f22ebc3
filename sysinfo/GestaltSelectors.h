// The Gestalt selectors the module asks, one row each: the name used in the code and its code.
#pragma once
#include "macos/types/MacTypes.h"

namespace selectors {
using macos::FourCharCode;
using macos::OSType;

constexpr OSType kSystemVersionMajor = FourCharCode("sys1");    // major OS version number
constexpr OSType kSystemVersionMinor = FourCharCode("sys2");    // minor OS version number
constexpr OSType kSystemVersionBugFix = FourCharCode("sys3");   // bug-fix OS version number
constexpr OSType kSystemVersionBCD = FourCharCode("sysv");      // OS version as four BCD digits
constexpr OSType kPhysicalRAMMegabytes = FourCharCode("ramm");  // physical memory in MiB, unsigned
constexpr OSType kPhysicalRAMBytes = FourCharCode("ram ");   // physical memory in bytes, unsigned
constexpr OSType kLogicalRAMBytes = FourCharCode("lram");    // logical memory in bytes, unsigned
constexpr OSType kProcessorClockMHz = FourCharCode("mclk");  // processor clock in MHz
constexpr OSType kProcessorClockHz = FourCharCode("pclk");   // processor clock in Hz
constexpr OSType kBusClockMHz = FourCharCode("bclm");        // bus clock in MHz
constexpr OSType kBusClockHz = FourCharCode("bclk");         // bus clock in Hz
constexpr OSType kProcessorType = FourCharCode("cput");      // processor type code

}  // namespace selectors
