#include "cli/Meaningless.h"

namespace cli {
namespace {

// MachineID of a machine without a disk serial, a platform serial, a model and a PowerPC name:
// the MD5 digest of the prefix "SysInfTQX" alone.
constexpr const char* kIdentifierOfNoFact = "F681C6ED7158787DEFD4C49ADB60809B";

}  // namespace

std::optional<std::string> MeaninglessAnswer(const std::string& method, const host::Value& value) {
    const auto* text = std::get_if<host::StringValue>(&value);
    if (method == "MachineID" && text && text->bytes == kIdentifierOfNoFact)
        return "MachineID: no identifying fact: every such machine gets this identifier";
    return std::nullopt;
}

}  // namespace cli
