// What one file says about a machine, as each reader of a format hands it on: the facts it
// states, where its OS version came from, the class chains it adds, and the lines it could not
// read. A fact the file does not state is absent from the machine, so merging files can tell what
// each one says.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "macos/model/Machine.h"
#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/SourceWarning.h"

namespace macos::described {

// How exactly a file knows the OS version, least first. A product version ("10.7.4") is exact; a
// kernel release or a Darwin major number alone gives the major and minor numbers, never the
// bug-fix one. A build's version from the builds table is exact too, but yields to a version a
// file states: the table is ours, the stated version the Mac's own.
enum class VersionOrigin { None, DarwinMajor, KernelRelease, Build, ProductVersion };

// The build a file states ("11A511": sw_vers's BuildVersion, kern.osversion, the registry root's
// "OS Build Version"), as stated, at its line.
struct StatedBuild {
    std::string build;
    size_t line = 0;
};

// A fact that tells one Mac from another (the platform's serial number, its hardware UUID) that
// the file states twice, otherwise: two reports of different Macs pasted into one. The file is
// then of two Macs; what becomes of it is the assembly's to decide.
struct IdentityConflict {
    std::string fact;  // "serial number", "hardware UUID"
    std::string first, second;
    size_t firstLine = 0, secondLine = 0;
};

struct Imported {
    Machine machine;
    VersionOrigin versionOrigin = VersionOrigin::None;
    // Kept beside the version, whichever gives it, so a build and a stated version that disagree
    // can be told.
    std::optional<StatedBuild> build;
    // A lossy source (a System Report): none of its facts replaces one an exact source states,
    // whichever comes first.
    bool lossy = false;
    // Class chains for the registry readers of later files (machine files only).
    ClassChains ioKitClasses;
    // Identifying facts the file states twice, otherwise.
    std::vector<IdentityConflict> identityConflicts;
    // Parts that could not be read and were skipped, by line.
    std::vector<SourceWarning> warnings;
    // Set when the file as a whole cannot be read: nothing of it is to be used.
    std::optional<SourceWarning> error;
};

// Whether the file states any fact at all.
bool StatesAnyFact(const Imported& imported);

}  // namespace macos::described
