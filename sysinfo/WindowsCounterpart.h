// The methods of the module's Windows counterpart, declared so one program text compiles on both
// platforms. Here each answers a fixed value and ignores its arguments.
#pragma once
#include <cstdint>

#include "frame/HostRecords.h"

bool WindowsAero();
bool IsWow64();
int32_t GetWinMajorVersion();
int32_t GetWinMinorVersion();
int32_t GetWinBuildNumber();
int32_t GetWinPlatformId();
int32_t GetWinServicePackMajor();
int32_t GetWinServicePackMinor();
int32_t GetWinSuiteMask();
int32_t GetWinProductType();
REALstring GetWinCSDVersion();
REALstring GetWindowsProductKey1();
// The strings belong to the caller; no reference is taken.
REALstring GetWindowsProductKey2(REALstring path, REALstring name, int32_t keyStartIndex);
bool isWindows2000();
bool isWindowsXP();
bool isWindowsVista();
bool isWindows7();
bool isWindows8();
