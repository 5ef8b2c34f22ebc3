// The calls of a command line checked before any is made, so a bad one among good ones stops the
// run before anything is printed, in every mode. Only the module's table is read: no method is
// called, so nothing of the machine is asked and nothing is traced.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/Registry.h"

namespace cli {

// The line of a call that cannot be evaluated, without the program's name: the call and the
// reason, and for a name the module does not have, the nearest one when it is close.
std::string CallProblem(const host::Module& module, const std::string& call,
                        const host::CallResult& result);

// The line of the first call that cannot be made, in the order given; nothing when all can.
std::optional<std::string> FirstCallProblem(const host::Module& module,
                                            const std::vector<std::string>& calls);

}  // namespace cli
