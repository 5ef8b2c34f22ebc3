// One row per method, in the order programs see them; the declaration text is host-language text,
// registered exactly as written. It stands in frame/, the only file here that includes sysinfo/:
// the table is the module definition the plugin's entry registers with the host (a host record,
// frame's concern), and each row binds a native function of sysinfo/ to its declaration, so the
// declaration and its function cannot drift apart.
#include "frame/ModuleTable.h"

#include <cstddef>

#include "sysinfo/Display.h"
#include "sysinfo/Hardware.h"
#include "sysinfo/MachineID.h"
#include "sysinfo/Memory.h"
#include "sysinfo/Names.h"
#include "sysinfo/OSVersion.h"
#include "sysinfo/Processor.h"
#include "sysinfo/WindowsCounterpart.h"

namespace {

// Describes the module to the host as static tables: one of methods, one of constants, and a
// record that points to both with their row counts. PluginEntry hands the record to
// MyREALRegisterModule, which writes to it before the host sees it, so none of this data is const.
// The macro fills the six words of a method row, and its cast lets functions of different
// signatures share one pointer type.
#define METHOD(function, declaration) \
    { reinterpret_cast<REALproc>(function), nullptr, declaration, 4, 0, 0 }

// The cast hides each function's type from the compiler, so nothing checks a declaration against
// its function: change parameters or result in both places together. WinProductKey appears twice,
// told apart by its parameters, with a separate function behind each form. For hosts of version 9
// only the first four words of a row are carried over, which leaves out just the two reserved
// zeros.
REALmethodDefinition sMethods[] = {
    METHOD(rbGetBusSpeed, "BusSpeed as double"),
    METHOD(rbGetCPUSpeed, "CPUSpeed as double"),
    METHOD(WindowsAero, "WindowsAero as boolean"),
    METHOD(isLeopard, "isLeopard as boolean"),
    METHOD(isSnowLeopard, "isSnowLeopard as boolean"),
    METHOD(isLion, "isLion as boolean"),
    METHOD(isMountainLion, "isMountainLion as boolean"),
    METHOD(isMavericks, "isMavericks as boolean"),
    METHOD(isSyrah, "isSyrah as boolean"),
    METHOD(IsWow64, "Is64bitWindows as boolean"),
    METHOD(PhysicalRAM, "PhysicalRAM as double"),
    METHOD(AvailableRAM, "AvailableRAM as double"),
    METHOD(LogicalRAM, "LogicalRAM as double"),
    METHOD(shortusername, "ShortUsername as string"),
    METHOD(username, "UserName as string"),
    METHOD(computername, "ComputerName as string"),
    METHOD(hostname, "HostName as string"),
    METHOD(domainname, "DomainName as string"),
    METHOD(GetOSVersionStr, "OSVersionString as string"),
    METHOD(GetOSName, "OSName as string"),
    METHOD(GetMacMajorVersion, "MacMajorVersion as integer"),
    METHOD(GetMacMinorVersion, "MacMinorVersion as integer"),
    METHOD(GetMacBugFixVersion, "MacBugFixVersion as integer"),
    METHOD(GetWinMajorVersion, "WinMajorVersion as integer"),
    METHOD(GetWinMinorVersion, "WinMinorVersion as integer"),
    METHOD(GetWinBuildNumber, "WinBuildNumber as integer"),
    METHOD(GetWinPlatformId, "WinPlatformId as integer"),
    METHOD(GetWinServicePackMajor, "WinServicePackMajor as integer"),
    METHOD(GetWinServicePackMinor, "WinServicePackMinor as integer"),
    METHOD(GetWinSuiteMask, "WinSuiteMask as integer"),
    METHOD(GetWinProductType, "WinProductType as integer"),
    METHOD(GetWinCSDVersion, "WinCSDVersion as string"),
    METHOD(GetWindowsProductKey1, "WinProductKey as string"),
    METHOD(GetWindowsProductKey2,
           "WinProductKey(path as string, name as string, keyStartIndex as integer = 52) as string"),
    METHOD(GetSerialNumber, "MacSerialNumber as string"),
    METHOD(GetMacModel, "MacModel as string"),
    METHOD(GetMacUUID, "MacUUID as string"),
    METHOD(GetSystemFont, "SystemFont as string"),
    METHOD(MacVRAMSizeTQX, "MacVRAMSize as Int64"),
    METHOD(MacHasHardwareAcceleratedCoreImageTQX, "MacHasHardwareAcceleratedCoreImage as boolean"),
    METHOD(GetMACAddressTQX, "MACAddress as string"),
    METHOD(GetMACAddressStringTQX, "MACAddressString as string"),
    METHOD(ProcessorCount, "ProcessorCount(mode as integer = 0) as integer"),
    METHOD(isWindows2000, "isWindows2000 as Boolean"),
    METHOD(isWindowsXP, "isWindowsXP as Boolean"),
    METHOD(isWindowsVista, "isWindowsVista as Boolean"),
    METHOD(isWindows7, "isWindows7 as Boolean"),
    METHOD(isWindows8, "isWindows8 as Boolean"),
    METHOD(isMacOSX, "isMacOSX as Boolean"),
    METHOD(CPUBrandString, "CPUBrandString as string"),
    METHOD(HardDiscSerial, "HardDiscSerial as string"),
    METHOD(MachineID, "MachineID as string"),
    METHOD(_GetCPUName, "_GetCPUName as string"),
    METHOD(_CurrentProcessorSpeed, "_CurrentProcessorSpeed as Integer"),
    METHOD(_MaximumProcessorSpeed, "_MaximumProcessorSpeed as Integer"),
    METHOD(_MinimumProcessorSpeed, "_MinimumProcessorSpeed as Integer"),
    METHOD(_GetCPUSpeed, "_CPUSpeedHz as double"),
    METHOD(_GetBusSpeed, "_BusSpeed as Integer"),
    METHOD(_GetCPUCount, "_CPUCount as Integer"),
};

#undef METHOD

// Name and value travel in one text, and the empty braces zero the reserved words. The value 0 of
// kProcessorCountDefault matches the default of mode in the ProcessorCount row, so the two must
// change together.
REALconstant sConstants[] = {
    {"kProcessorCountDefault = 0", {}},
    {"kProcessorCountLogical = 1", {}},
    {"kProcessorCountPhysical = 2", {}},
};

// Taking the array by reference lets N be deduced, so the count follows when a row is added;
// sConstants gives 3. A plain pointer would not compile here.
template <typename T, std::size_t N>
constexpr REALword RowCount(T (&)[N]) { return REALword(N); }

}  // namespace

// The 12 is only a starting value: registration writes the agreed version over it, for example 10
// for host version 2012.0. For version 9 the first 12 words are replaced and the row pointers then
// lead to the shorter legacy rows, so the record must not be converted a second time or its rows
// read as current ones. The three null tables with count 0 need no block in that conversion.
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
