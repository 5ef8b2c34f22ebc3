// The facts of the machine model that a call read, found from the service calls it made (as the
// call log names them), each with the answer the model gives and where the fact came from. What
// the log says is matched against the machine's own facts, never trusted as text: an entry name
// or key is taken only where the machine has it.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "macos/model/Machine.h"

namespace cli {

// Which fact of the model: a Gestalt selector, a sysctl name, a single fact, a registry entry,
// one of its properties (and a key within it, for a dictionary), or a stated file.
struct FactKey {
    // MissingProperty: a key the entry does not have (in name).
    enum class Kind { Gestalt, Sysctl, Single, Entry, Property, MissingProperty, File };
    Kind kind = Kind::Gestalt;
    macos::OSType selector = 0;
    std::string name;  // sysctl name, file path, or the key within a property
    macos::SingleFact single = macos::SingleFact::Count;
    size_t entry = 0, property = 0;
};

struct FactRead {
    std::string call;    // the service call, as the call log names it
    FactKey key;
    std::string answer;  // what the model answers, for people (unescaped)
    macos::Origin origin;
    // Why the answer fails or may not be what the Mac holds, for people (unescaped; "" when the
    // fact is stated whole): not stated (and which captures state it), stated but not fitting,
    // cut, or stated twice. reasonOrigin: a place the reason names besides origin (the statement
    // a later file replaced), or none.
    std::string reason;
    macos::Origin reasonOrigin;
};

// The groups of facts the calls of the log need, so a live machine is read for them alone.
macos::Facts FactsNeeded(const std::vector<std::string>& calls);
// The facts read, in the order of the calls; calls that read no fact of the model (a release,
// a matching dictionary) are passed over.
std::vector<FactRead> FactsOfCalls(const std::vector<std::string>& calls,
                                   const std::shared_ptr<const macos::Machine>& machine);

// Where the fact came from, for people: "FILE:LINE (entry "E", property "K")", "FILE:LINE
// $.gestalt["cput"]", "read /sys/...", "kernel call sysinfo", or "not given" (unescaped).
std::string OriginText(const FactRead& fact, const macos::Machine& machine);
// The same as JSON: {"kind", "source", "line", "jsonPath", "text"}, the keys that apply.
nlohmann::json OriginJson(const FactRead& fact, const macos::Machine& machine);
// An origin alone as "FILE:LINE" (with ", line N cut at M columns" where it was cut), "read
// FILE", "kernel call NAME" or "not given".
std::string PlaceText(const macos::Origin& origin, const macos::Machine& machine);

// Whether the machine was read live (its origins name files it read and calls it made, or none
// at all): a fact it lacks is one the system did not say, not one no file stated.
bool ReadLive(const macos::Machine& machine);

}  // namespace cli
