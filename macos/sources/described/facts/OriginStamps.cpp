/*
 * Records where a machine's facts came from, in two passes. A reader takes a FactsBefore copy
 * ahead of a step; StampChanged then compares the machine with that copy and gives the added or
 * altered facts the step's origin. StampSource later fills in the file and kind on origins already
 * given, so it has to run after the stamping it is meant to cover.
 */
#include "macos/sources/described/facts/OriginStamps.h"

namespace macos::described {
namespace {

// A single fact as text, to see whether a step changed it; absent when the machine has none.
template <typename Number>
std::optional<std::string> AsText(const std::optional<Number>& value) {
    if (!value) return std::nullopt;
    return std::to_string(*value);
}
std::optional<std::string> AsText(const std::optional<std::string>& value) { return value; }
std::optional<std::string> AsText(const std::optional<SystemFont>& font) {
    if (!font) return std::nullopt;
    return std::to_string(font->family) + " " + font->name;
}

// Every single fact of the machine as text, by SingleFact.
using SingleTexts = decltype(FactsBefore::single);
SingleTexts SingleValues(const Machine& m) {
    SingleTexts texts;
    // Each text sits at its SingleFact's number, which lets StampChanged turn an index back into
    // the fact.
    EachSingleFact([&](auto field, SingleFact fact) { texts[size_t(fact)] = AsText(m.*field); });
    return texts;
}

void Stamp(Origin& origin, uint32_t source, OriginKind kind) {
    // A fact without a given origin stays that way, rather than seeming to come from a line of
    // this file.
    if (!origin.Given()) return;
    origin.source = source;
    origin.kind = kind;
}

}  // namespace

FactsBefore::FactsBefore(const Machine& machine)
    : gestalt(machine.gestalt), sysctl(machine.sysctlIntegers), single(SingleValues(machine)) {}

void StampChanged(const FactsBefore& before, Machine& after, Origin origin) {
    for (const auto& [selector, answer] : after.gestalt) {
        auto was = before.gestalt.find(selector);
        // A selector that is new counts as changed, and so does one where only the result code
        // differs.
        if (was == before.gestalt.end() || was->second.response != answer.response ||
            was->second.result != answer.result)
            after.origins.gestalt[selector] = origin;
    }
    for (const auto& [name, value] : after.sysctlIntegers) {
        auto was = before.sysctl.find(name);
        if (was == before.sysctl.end() || was->second != value) after.origins.sysctl[name] = origin;
    }
    const SingleTexts now = SingleValues(after);
    // The first test passes over a fact the machine does not state now, even if the step cleared
    // it. A fact absent before and present now compares unequal, so it is stamped.
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] && now[i] != before.single[i]) after.origins.Of(SingleFact(i)) = origin;
}

void StampSource(Machine& machine, uint32_t source, OriginKind kind) {
    FactOrigins& o = machine.origins;
    for (auto& [selector, origin] : o.gestalt) Stamp(origin, source, kind);
    for (auto& [name, origin] : o.sysctl) Stamp(origin, source, kind);
    for (auto& [fact, origin] : o.single) Stamp(origin, source, kind);
    for (auto& [path, origin] : o.files) Stamp(origin, source, kind);
    for (auto& entry : machine.ioRegistry.entries) {
        Stamp(entry.origin, source, kind);
        for (auto& origin : entry.propertyOrigins) Stamp(origin, source, kind);
    }
}

}  // namespace macos::described
