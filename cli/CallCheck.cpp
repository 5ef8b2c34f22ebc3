/*
 * Checks calls against the module's table and words the first failure as one line, with
 * CallProblem doing the wording for FirstCallProblem too.
 */
#include "cli/CallCheck.h"

#include "cli/Suggestion.h"
#include "host/Declaration.h"

namespace cli {

std::string CallProblem(const host::Module& module, const std::string& call,
                        const host::CallResult& result) {
    std::string message = call + ": " + result.error;
    auto parsed = host::ParseCall(call);
    // A result that carries a method needs no other name suggested, and text that does not parse
    // has no name to compare.
    if (result.method || !parsed) return message;
    std::vector<std::string> names;
    // A method without a declaration has no name to offer, so it is skipped.
    for (const auto& method : module.methods)
        if (method.declaration) names.push_back(method.declaration->name);
    if (auto nearest = Nearest(parsed->name, names)) message += "; did you mean " + *nearest + "?";
    return message;
}

std::optional<std::string> FirstCallProblem(const host::Module& module,
                                            const std::vector<std::string>& calls) {
    for (const auto& call : calls) {
        host::CallResult checked = host::CheckCall(module, call);
        if (!checked.error.empty()) return CallProblem(module, call, checked);
    }
    return std::nullopt;
}

}  // namespace cli
