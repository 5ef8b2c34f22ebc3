// Where a described machine's facts came from, filled by the readers of captures: the facts a
// step of a reader changed are given that step's line, and once a file's facts are read they are
// pointed at the file.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "macos/model/Machine.h"

namespace macos::described {

// The facts of a machine that are one value each or keyed by a name, as they stood before a
// step; a registry is left out (its readers give each property its line as they add it).
struct FactsBefore {
    explicit FactsBefore(const Machine& machine);
    std::map<OSType, GestaltAnswer> gestalt;
    std::map<std::string, SInt32> sysctl;
    std::array<std::optional<std::string>, size_t(SingleFact::Count)> single;  // by SingleFact
};

// Gives every fact that the step changed since `before` the origin.
void StampChanged(const FactsBefore& before, Machine& after, Origin origin);
// Points every origin of the machine's facts at the file it was read from, of this kind.
void StampSource(Machine& machine, uint32_t source, OriginKind kind);

}  // namespace macos::described
