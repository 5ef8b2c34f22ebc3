// One Mac of a fleet as a worker process answers it, and the messages a worker sends the parent
// over its pipe: each a 4-byte length (least significant byte first) and that many bytes, the
// first of them the kind. Texts travel as counted bytes, never as JSON, so a name or a warning
// that holds any byte reaches the parent as it was and is escaped once, where it is printed.
// Pure functions: nothing here reads or writes a descriptor.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cli {

struct FleetRecord {
    std::string name;
    std::vector<std::string> files;
    // Each call's value as --value prints it (cli/PlainValue.h), in the order of the calls;
    // absent for a null string.
    std::vector<std::optional<std::string>> cells;
    // Each call's JSON object (cli/JsonOutput.h's CallJson), as one line of JSON.
    std::vector<std::string> calls;
    std::vector<std::string> warnings;
    // What identifies the Mac ("" where its files state none), and its MachineID, evaluated
    // whatever the calls, so the parent can tell records of one Mac apart from records that share
    // an identifier.
    std::string serial, uuid, machineID;
    // MachineID is the digest of no identifying fact, the same on every such Mac.
    bool meaninglessID = false;
    // What the plugin left wrong on this Mac's load (host::PluginFaultsAtExit), one line each.
    std::vector<std::string> faults;
    // The Mac's files could not be made a machine or the plugin could not be loaded on it: the
    // reason is its first warning, and its cells are all absent.
    bool failed = false;

    bool operator==(const FleetRecord& other) const;
};

// A unit is done: what was read of it, after the records of its Macs.
struct FleetUnitDone {
    uint64_t filesRead = 0, passedOver = 0, unreadable = 0, ofNone = 0;
    // The unit could not be read at all: the line naming it.
    std::optional<std::string> error;

    bool operator==(const FleetUnitDone& other) const;
};

using FleetMessage = std::variant<FleetRecord, FleetUnitDone>;

// A message larger than this is no message of a worker: the pipe is broken.
constexpr size_t kMostFleetMessageBytes = 256u * 1024 * 1024;

// The message, length first.
std::string EncodeFleetMessage(const FleetMessage& message);

enum class Taken { kIncomplete, kMessage, kBroken };
// Reads the message that begins at `at` in the bytes: kMessage with it set and `at` moved past
// it; kIncomplete when the bytes end before it does (nothing moved); kBroken when the bytes
// cannot be a message (too long, an unknown kind, counts that run past its end, bytes left over).
Taken TakeFleetMessage(const std::string& bytes, size_t& at, FleetMessage& message);

}  // namespace cli
