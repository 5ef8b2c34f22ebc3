// sysctl: integer values of the machine by two-level name or by dotted name. Only reading is
// offered; a call that tries to set a value fails with EPERM.
#pragma once
#include <cstddef>

namespace macos {

constexpr int CTL_HW = 6;
constexpr int HW_NCPU = 3;

// Reads the value of the name into oldp (*oldlenp bytes of room; on success *oldlenp becomes the
// value's size). 0 on success; -1 with errno set (ENOENT for an unknown name, ENOMEM when the
// room is too small, EPERM for newp) and oldp untouched otherwise. A null oldp asks only for
// the size.
int sysctl(int* name, unsigned int namelen, void* oldp, size_t* oldlenp, void* newp, size_t newlen);
int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);

}  // namespace macos
