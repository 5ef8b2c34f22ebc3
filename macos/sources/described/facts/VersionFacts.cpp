#include "macos/sources/described/facts/VersionFacts.h"

#include <charconv>

namespace macos::described {

bool IsVersionSelector(OSType selector) {
    for (OSType s : kVersionSelectors)
        if (s == selector) return true;
    return false;
}
namespace {

// A decimal number of one to nine digits at the front of the text, which moves past it.
std::optional<long> LeadingNumber(std::string_view& text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9) return std::nullopt;
    long value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    return value;
}

}  // namespace

std::optional<VersionNumbers> ParseProductVersion(std::string_view text) {
    long numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        auto number = LeadingNumber(text);
        if (!number) return std::nullopt;
        numbers[i] = *number;
        if (text.empty()) break;
        if (text.front() != '.' || i == 2) return std::nullopt;
        text.remove_prefix(1);
    }
    if (numbers[0] == 0) return std::nullopt;
    return VersionNumbers{SInt32(numbers[0]), SInt32(numbers[1]), SInt32(numbers[2])};
}

std::optional<VersionNumbers> FromDarwinMajor(long darwinMajor) {
    // Darwin 5 to 19 are Mac OS X 10.1 to 10.15, one release each; from Darwin 20 the major
    // number of macOS counts on from 11. Darwin 1 covered both 10.0 and 10.1, so it names none.
    if (darwinMajor >= 5 && darwinMajor <= 19)
        return VersionNumbers{10, SInt32(darwinMajor - 4), 0};
    if (darwinMajor >= 20 && darwinMajor < 1000)
        return VersionNumbers{SInt32(darwinMajor - 9), 0, 0};
    return std::nullopt;
}

std::optional<long> DarwinMajorOf(std::string_view release) {
    auto major = LeadingNumber(release);
    if (!major || !(release.empty() || release.front() == '.')) return std::nullopt;
    return major;
}

void SetVersionSelectors(Machine& machine, const VersionNumbers& version) {
    machine.gestalt[FourCharCode("sys1")] = {version.major, noErr};
    machine.gestalt[FourCharCode("sys2")] = {version.minor, noErr};
    machine.gestalt[FourCharCode("sys3")] = {version.bugFix, noErr};
    // "sysv" holds one BCD digit for each of the minor and bug-fix numbers, so Mac OS X answers 9
    // for a number above 9 (10.4.11 is 0x1049). It is left unanswered for the releases after 10,
    // whose BCD form nothing here can vouch for; its one reader treats that as "not 10.0".
    if (version.major == 10) {
        machine.gestalt.erase(FourCharCode("sysv"));
        SInt32 minor = version.minor > 9 ? 9 : version.minor < 0 ? 0 : version.minor;
        SInt32 bugFix = version.bugFix > 9 ? 9 : version.bugFix < 0 ? 0 : version.bugFix;
        machine.gestalt[FourCharCode("sysv")] = {0x1000 | (minor << 4) | bugFix, noErr};
    } else {
        machine.gestalt.erase(FourCharCode("sysv"));
    }
}

}  // namespace macos::described
