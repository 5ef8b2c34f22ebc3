#include "macos/described/OriginStamps.h"

namespace macos::described {
namespace {

// A single fact as text, to see whether a step changed it; absent when the machine has none.
std::optional<std::string> SingleValue(const Machine& m, SingleFact fact) {
    auto number = [](const auto& value) -> std::optional<std::string> {
        if (!value) return std::nullopt;
        return std::to_string(*value);
    };
    switch (fact) {
        case SingleFact::PageSize: return number(m.pageSize);
        case SingleFact::FreePages: return number(m.freePages);
        case SingleFact::MPProcessors: return number(m.mpProcessors);
        case SingleFact::CurrentProcessorMHz: return number(m.currentProcessorMHz);
        case SingleFact::MaximumProcessorMHz: return number(m.maximumProcessorMHz);
        case SingleFact::MinimumProcessorMHz: return number(m.minimumProcessorMHz);
        case SingleFact::UserFullName: return m.userFullName;
        case SingleFact::UserShortName: return m.userShortName;
        case SingleFact::ComputerName: return m.computerName;
        case SingleFact::HostName: return m.hostName;
        case SingleFact::SystemFont:
            if (!m.systemFont) return std::nullopt;
            return std::to_string(m.systemFont->family) + " " + m.systemFont->name;
        case SingleFact::Count: break;
    }
    return std::nullopt;
}

// An origin that was not given stays so; a file number alone would make it look stated.
void Stamp(Origin& origin, uint32_t source, OriginKind kind) {
    if (!origin.Given()) return;
    origin.source = source;
    origin.kind = kind;
}

}  // namespace

FactsBefore::FactsBefore(const Machine& machine)
    : gestalt(machine.gestalt), sysctl(machine.sysctlIntegers) {
    for (size_t i = 0; i < size_t(SingleFact::Count); ++i)
        single[i] = SingleValue(machine, SingleFact(i));
}

void StampChanged(const FactsBefore& before, Machine& after, Origin origin) {
    for (const auto& [selector, answer] : after.gestalt) {
        auto was = before.gestalt.find(selector);
        if (was == before.gestalt.end() || was->second.response != answer.response ||
            was->second.result != answer.result)
            after.origins.gestalt[selector] = origin;
    }
    for (const auto& [name, value] : after.sysctlIntegers) {
        auto was = before.sysctl.find(name);
        if (was == before.sysctl.end() || was->second != value) after.origins.sysctl[name] = origin;
    }
    for (size_t i = 0; i < size_t(SingleFact::Count); ++i) {
        auto now = SingleValue(after, SingleFact(i));
        if (now && now != before.single[i]) after.origins.Of(SingleFact(i)) = origin;
    }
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
