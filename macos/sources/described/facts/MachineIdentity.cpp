/*
 * Draws a serial number, a hardware UUID, a primary Ethernet address and a model from a machine's
 * registry entries, and compares machines by them. IdentityOf takes the address from a network
 * controller and the other three from the platform entry through PlatformText. A fact absent on
 * either side is no evidence, so two identities can be neither different nor the same. The model
 * serves the text only and takes no part in the comparisons.
 */
#include "macos/sources/described/facts/MachineIdentity.h"

#include <cctype>

#include "codecs/HexBytes.h"
#include "macos/sources/described/facts/PlatformEntry.h"

namespace macos::described {
namespace {

bool BothDiffer(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && *a != *b;
}

bool BothEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && *a == *b;
}

bool HasClass(const IORegistryEntryModel& entry, const char* name) {
    for (const auto& one : entry.classes)
        if (one == name) return true;
    return false;
}

// The primary Ethernet interface's controller address, as MACAddress finds it: of several
// interfaces marked primary, the last whose controller gives six bytes or more.
std::optional<std::string> PrimaryAddress(const Machine& machine) {
    const auto& entries = machine.ioRegistry.entries;
    std::optional<std::string> found;
    for (const auto& entry : entries) {
        if (!HasClass(entry, "IOEthernetInterface")) continue;
        const plist::Node* primary = FindProperty(entry, "IOPrimaryInterface");
        if (!primary || primary->kind() != plist::Node::Kind::Boolean || !primary->boolean()) continue;
        for (const auto& parent : entries) {
            // Parents are matched by name, and the first entry of that name settles it: without a
            // usable address the search stops there, and an address found for an earlier interface
            // is kept.
            if (parent.name != entry.parent) continue;
            const plist::Node* address = FindProperty(parent, "IOMACAddress");
            if (!address || address->kind() != plist::Node::Kind::Data || address->bytes().size() < 6)
                break;
            // As MACAddressString writes it: upper-case pairs between colons.
            std::string hex = codecs::HexOfBytes(address->bytes().substr(0, 6)), text;
            // Each byte gives two digits, so six bytes make twelve and i + 1 stays in range; the
            // bytes 00 1b 63 0a 0b 0c become "00:1B:63:0A:0B:0C".
            for (size_t i = 0; i < hex.size(); i += 2) {
                if (i) text += ':';
                text += char(std::toupper(static_cast<unsigned char>(hex[i])));
                text += char(std::toupper(static_cast<unsigned char>(hex[i + 1])));
            }
            found = text;
            break;
        }
    }
    return found;
}

}  // namespace

bool MachineIdentity::Differs(const MachineIdentity& other) const {
    return BothDiffer(serial, other.serial) || BothDiffer(uuid, other.uuid) ||
           BothDiffer(address, other.address);
}

// One contradiction outweighs any match: equal UUIDs beside different serial numbers are not the
// same machine.
bool MachineIdentity::Same(const MachineIdentity& other) const {
    return !Differs(other) && (BothEqual(serial, other.serial) || BothEqual(uuid, other.uuid) ||
                               BothEqual(address, other.address));
}

// Fills gaps only; a fact already held stays, even where the other identity states it otherwise.
void MachineIdentity::Add(const MachineIdentity& other) {
    if (!serial) serial = other.serial;
    if (!uuid) uuid = other.uuid;
    if (!address) address = other.address;
    if (!model) model = other.model;
}

std::string MachineIdentity::Text() const {
    std::string text = model.value_or("");
    // Falls back from serial number to UUID to address. The last may be absent too, hence the test
    // before it is read; with no model either, the text is empty.
    const std::optional<std::string>* first = serial ? &serial : uuid ? &uuid : &address;
    if (*first) text += (text.empty() ? "" : " ") + **first;
    return text;
}

// Only the first platform entry is asked. A value there that is missing, empty or of another kind
// ends the search instead of passing it to a later entry.
std::optional<std::string> PlatformText(const Machine& machine, const std::string& key) {
    for (const auto& entry : machine.ioRegistry.entries) {
        if (!IsPlatform(entry)) continue;
        const plist::Node* value = FindProperty(entry, key);
        if (!value) return std::nullopt;
        if (value->kind() == plist::Node::Kind::String && !value->text().empty())
            return std::string(value->text());
        if (value->kind() == plist::Node::Kind::Data) {
            // Data is cut at its first zero byte; without one, find gives npos and substr keeps
            // all the bytes.
            std::string text(value->bytes().substr(0, value->bytes().find('\0')));
            if (!text.empty()) return text;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

MachineIdentity IdentityOf(const Machine& machine) {
    MachineIdentity identity;
    identity.serial = PlatformText(machine, "IOPlatformSerialNumber");
    identity.uuid = PlatformText(machine, "IOPlatformUUID");
    identity.address = PrimaryAddress(machine);
    identity.model = PlatformText(machine, "model");
    return identity;
}

}  // namespace macos::described
