// Answers that carry no information about the machine, for a warning beside them: a person who
// compares them across machines would otherwise be misled.
#pragma once
#include <optional>
#include <string>

#include "host/Registry.h"

namespace cli {

// What is wrong with the method's answer, as one line ("MachineID: no identifying fact: ..."),
// or nothing. MachineID is the digest of a fixed prefix and four facts of the machine, each left
// out where missing; with none of them it is the digest of the prefix alone, the same everywhere.
std::optional<std::string> MeaninglessAnswer(const std::string& method, const host::Value& value);

}  // namespace cli
