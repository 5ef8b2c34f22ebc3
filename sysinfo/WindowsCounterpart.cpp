// Fixed answers for the Windows counterpart's methods; none asks the system anything.
#include "sysinfo/WindowsCounterpart.h"

// Predicates answer false, numbers zero and strings null, all from constants, so the functions
// share no state and may be called in any order or from any thread. A null string here holds no
// reference, so the caller has nothing to release.
bool WindowsAero() { return false; }
bool IsWow64() { return false; }
int32_t GetWinMajorVersion() { return 0; }
int32_t GetWinMinorVersion() { return 0; }
int32_t GetWinBuildNumber() { return 0; }
int32_t GetWinPlatformId() { return 0; }
int32_t GetWinServicePackMajor() { return 0; }
int32_t GetWinServicePackMinor() { return 0; }
int32_t GetWinSuiteMask() { return 0; }
int32_t GetWinProductType() { return 0; }
REALstring GetWinCSDVersion() { return nullptr; }
REALstring GetWindowsProductKey1() { return nullptr; }
// The parameters stay unnamed because the body reads none of them.
REALstring GetWindowsProductKey2(REALstring, REALstring, int32_t) { return nullptr; }
bool isWindows2000() { return false; }
bool isWindowsXP() { return false; }
bool isWindowsVista() { return false; }
bool isWindows7() { return false; }
bool isWindows8() { return false; }
