// What tells one Mac from another in what a file states: the platform's serial number and
// hardware UUID, and the address of its primary interface (what MACAddress answers). Files that
// state a different one of these are of different Macs, and are never merged into one machine.
#pragma once
#include <optional>
#include <string>

#include "macos/model/Machine.h"

namespace macos::described {

struct MachineIdentity {
    std::optional<std::string> serial, uuid;
    // "00:23:DF:7F:8E:A4", as MACAddressString answers it.
    std::optional<std::string> address;
    // Not an identity: named beside it, so a person can tell the Macs apart.
    std::optional<std::string> model;

    // Whether it states any of the three facts that identify a Mac.
    bool Stated() const { return serial || uuid || address; }
    // Whether the two state different Macs: one of the three facts both state differs.
    bool Differs(const MachineIdentity& other) const;
    // Whether the two state the same Mac: they differ in nothing and share one stated fact.
    bool Same(const MachineIdentity& other) const;
    // Adds the facts the other states that this one does not.
    void Add(const MachineIdentity& other);
    // "Macmini3,1 YM9034YS19X": the model and the first identifying fact stated.
    std::string Text() const;
};

// The first platform expert device's property as text: a string, or data up to its first NUL;
// absent where the entry or the property is missing or empty.
std::optional<std::string> PlatformText(const Machine& machine, const std::string& key);
// What the machine states of its identity, read from its registry as the module reads it.
MachineIdentity IdentityOf(const Machine& machine);

}  // namespace macos::described
