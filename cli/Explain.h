// Where an answer comes from: a call evaluated with the service calls it makes recorded, each
// fact it read with the service call that asked, the model's answer and where the fact came
// from; for MachineID, its four pieces in the order they are hashed, the bytes hashed and the
// digest. Everything shown is escaped as the program's other text output is.
#pragma once
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/FactsRead.h"
#include "host/Registry.h"

namespace cli {

// The nine bytes MachineID hashes before its pieces.
constexpr char kMachineIDPrefix[] = "SysInfTQX";

struct Explanation {
    std::string call;
    std::optional<host::Value> value;  // absent: the call could not be evaluated
    std::string error;                 // why not
    std::vector<FactRead> facts;
    // Why the value is the method's failure value or passes a figure on as it is (see
    // kFallbacks), for people; "" when it is neither.
    std::string reason;
    // The facts' machine, for their origins, made only when asked (OriginTextOf, OriginJsonOf).
    std::shared_ptr<const macos::Machine> machine;
};

// The documented failure values of the methods, one row a method and value: when a call gives
// it and a fact it read failed (or it read none), the row says why.
struct Fallback {
    enum class Value { MinusOne, Zero, One, Null, False };
    const char* method;
    Value value;
    const char* text;
};
constexpr Fallback kFallbacks[] = {
    {"PhysicalRAM", Fallback::Value::MinusOne, "answers -1 when the installed memory is not known"},
    {"LogicalRAM", Fallback::Value::MinusOne, "answers -1 when the logical memory size is not known"},
    {"AvailableRAM", Fallback::Value::MinusOne, "answers -1 when the free memory is not known"},
    {"CPUSpeed", Fallback::Value::MinusOne, "answers -1 when the processor clock is not known"},
    {"_CPUSpeedHz", Fallback::Value::MinusOne, "answers -1 when the processor clock is not known"},
    {"BusSpeed", Fallback::Value::MinusOne, "answers -1 when the bus clock is not known"},
    {"_BusSpeed", Fallback::Value::MinusOne, "answers -1 when the bus clock is not known"},
    {"ProcessorCount", Fallback::Value::One, "answers 1 when the count is not known"},
    {"ProcessorCount", Fallback::Value::Zero, "answers 0 (modes 1 and 2) when the count is not known"},
    {"_CPUCount", Fallback::Value::Zero, "answers 0 when the processor services know no count"},
    {"_CurrentProcessorSpeed", Fallback::Value::Zero, "answers 0 when the processor services know no speed"},
    {"_MaximumProcessorSpeed", Fallback::Value::Zero, "answers 0 when the processor services know no speed"},
    {"_MinimumProcessorSpeed", Fallback::Value::Zero, "answers 0 when the processor services know no speed"},
    {"MacVRAMSize", Fallback::Value::Zero, "answers 0 when no display reports a video memory size"},
    {"MacUUID", Fallback::Value::Null, "answers null when the platform gives no UUID"},
    {"MacSerialNumber", Fallback::Value::Null, "answers null when the platform gives no serial"},
    {"MacModel", Fallback::Value::Null, "answers null when the platform gives no model"},
    {"MACAddress", Fallback::Value::Null, "answers null when no interface gives an address"},
    {"MACAddressString", Fallback::Value::Null, "answers null when no interface gives an address"},
    {"HardDiscSerial", Fallback::Value::Null, "answers null when no disk reports a serial"},
    {"CPUBrandString", Fallback::Value::Null, "answers null when the system gives no processor type"},
    {"_GetCPUName", Fallback::Value::Null, "answers null when the system gives no processor type"},
    {"UserName", Fallback::Value::Null, "answers null for an empty name or a failed query"},
    {"ShortUsername", Fallback::Value::Null, "answers null for an empty name or a failed query"},
    {"ComputerName", Fallback::Value::Null, "answers null for an empty name or a failed query"},
    {"HostName", Fallback::Value::Null, "answers null for an empty name or a failed query"},
    {"SystemFont", Fallback::Value::Null, "answers null when no system font is known"},
    {"MacHasHardwareAcceleratedCoreImage", Fallback::Value::False,
     "answers false when no renderer of the main display offers GL_ARB_fragment_program"},
    {"isLeopard", Fallback::Value::False, "answers false when the version is not known"},
    {"isSnowLeopard", Fallback::Value::False, "answers false when the version is not known"},
    {"isLion", Fallback::Value::False, "answers false when the version is not known"},
    {"isMountainLion", Fallback::Value::False, "answers false when the version is not known"},
    {"isMavericks", Fallback::Value::False, "answers false when the version is not known"},
    {"isSyrah", Fallback::Value::False, "answers false when the version is not known"},
};
// What _BusSpeed answers when it answers: the response, as it is.
constexpr char kBusSpeedUnchanged[] =
    "answers Gestalt \"bclk\"'s response unchanged, by design";

// The call-level reason of an explanation evaluated to this value (see Explanation::reason).
std::string FallbackReason(const std::string& call, const host::Value& value,
                           const std::vector<FactRead>& facts);

// The origin of the fact at this index, as text (see OriginText) and as JSON (see OriginJson).
std::string OriginTextOf(const Explanation& explained, size_t index);
nlohmann::json OriginJsonOf(const Explanation& explained, size_t index);

// One piece of MachineID: its method, the bytes it gave (absent: left out) and what it read.
struct MachineIDPiece {
    const char* name;     // "disk serial"
    const char* method;   // "HardDiscSerial"
    const char* missing;  // why it is left out when it is
    Explanation explained;
    std::optional<std::string> bytes;
};

// The pieces of MachineID, in the order they are hashed, one row each.
struct PieceRow {
    const char* name;
    const char* method;
    const char* missing;
};
constexpr PieceRow kMachineIDPieces[] = {
    {"disk serial", "HardDiscSerial", "left out: no block-storage device reports a serial"},
    {"platform serial", "MacSerialNumber",
     "left out: the platform expert device gives no IOPlatformSerialNumber"},
    {"model", "MacModel", "left out: the platform expert device gives no model"},
    {"processor name", "CPUBrandString",
     "left out: no PowerPC processor type is given (Gestalt 'cput')"},
};

struct MachineIDExplanation {
    Explanation call;  // MachineID's own value
    std::vector<MachineIDPiece> pieces;
    std::string hashed;  // the prefix and the pieces' bytes
    std::string digest;  // MD5 of hashed, 32 upper-case hexadecimal digits
};

// Evaluates the call on the machine in force with the call log on (as it was afterwards, and
// any --trace sink still given every line), and explains it.
Explanation ExplainCall(const host::Module& module, const std::string& call);
// MachineID evaluated once with its service calls recorded: the calls of each piece's method, in
// the order it makes them, and the bytes each gave as its facts show them (the processor name,
// which the plugin's own table gives, from CPUBrandString evaluated beside it); the digest
// computed here, so a piece shown wrongly shows as a digest that is not the answer.
MachineIDExplanation ExplainMachineID(const host::Module& module);
// Whether a call is MachineID's (its name, any case, with no arguments).
bool IsMachineIDCall(const std::string& call);

// The explanation as text lines (escaped) or as one JSON object.
std::vector<std::string> ExplanationLines(const Explanation& explained,
                                          const MachineIDExplanation* machineID);
nlohmann::json ExplanationJson(const Explanation& explained,
                               const MachineIDExplanation* machineID);

// --explain CALL...: each call explained, in text or (json) one JSON object a line. Returns 0,
// 2 when a call cannot be evaluated (the others are still explained), 4 when out cannot be
// written.
int RunExplain(const host::Module& module, const std::vector<std::string>& calls, bool json,
               FILE* out);

}  // namespace cli
