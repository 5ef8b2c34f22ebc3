// The OS version as the version selectors answer it, from what a Mac prints: a product version
// ("10.6.6", "14.4.1") or a Darwin kernel version, whose major number names the release.
#pragma once
#include <optional>
#include <string_view>

#include "macos/model/Machine.h"

namespace macos::described {

// The selectors that together answer the OS version: one fact, replaced or kept as a whole.
constexpr OSType kVersionSelectors[] = {FourCharCode("sys1"), FourCharCode("sys2"),
                                        FourCharCode("sys3"), FourCharCode("sysv")};
bool IsVersionSelector(OSType selector);

struct VersionNumbers {
    SInt32 major = 0, minor = 0, bugFix = 0;
};

// "10.7", "10.7.4" or "14.4.1" (one to three numbers); absent for anything else.
std::optional<VersionNumbers> ParseProductVersion(std::string_view text);
// The release a Darwin major number stands for, its bug-fix number 0 (a Darwin version alone does
// not tell it); absent for a number that names no release.
std::optional<VersionNumbers> FromDarwinMajor(long darwinMajor);
// The major number of a Darwin version such as "11.0.0" or "23.4.0".
std::optional<long> DarwinMajorOf(std::string_view release);
// Sets "sys1", "sys2", "sys3" and, where the release has one, "sysv".
void SetVersionSelectors(Machine& machine, const VersionNumbers& version);

}  // namespace macos::described
