// sysctl answers from the machine's integer values; a two-level name is first turned into the
// dotted name it stands for.
#include "macos/interfaces/libSystem/Sysctl.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {
namespace {

// The two-level names this layer knows, one row each.
struct NumberedName {
    // A row matches when both numbers do: {6, 3} becomes "hw.ncpu".
    int first, second;
    const char* name;
};
constexpr NumberedName kNumberedNames[] = {
    {CTL_HW, HW_NCPU, "hw.ncpu"},
};

// The facts each name answers from, one row each; any other name needs none (a described machine
// may still know it).
struct NameFacts {
    const char* name;
    Facts facts;
};
constexpr NameFacts kNameFacts[] = {
    {"hw.ncpu", Facts::ProcessorCount},
    {"hw.logicalcpu", Facts::ProcessorCount},
    {"hw.physicalcpu", Facts::PhysicalCores},
};

// Tells CurrentMachine which facts a name needs; a name without a row still goes on to the lookup
// in ReadInteger.
Facts FactsOf(const std::string& name) {
    for (const auto& row : kNameFacts)
        if (name == row.name) return row.facts;
    return Facts::None;
}

// Shows the room offered, and the new value's size only when a value is passed.
std::string Sizes(const size_t* oldlenp, const void* newp, size_t newlen) {
    std::string text = oldlenp ? std::to_string(*oldlenp) : std::string("null");
    if (newp) text += ", new " + std::to_string(newlen);
    return text;
}

// Lets a caller set errno and return -1 in one statement.
int Fail(int error) {
    errno = error;
    return -1;
}

// The shared end of both calls. The order of the checks decides which errno wins: an attempt to
// set an unknown name gives EPERM, not ENOENT, and a null oldlenp gives EINVAL only for a name
// that is known.
int ReadInteger(const char* call, const std::optional<std::string>& name, void* oldp,
                size_t* oldlenp, const void* newp) {
    if (FailsOnRequest(call)) return Fail(ENOMEM);
    if (newp) return Fail(EPERM);
    if (!name) return Fail(ENOENT);
    auto machine = CurrentMachine(FactsOf(*name));
    auto found = machine->sysctlIntegers.find(*name);
    if (found == machine->sysctlIntegers.end()) return Fail(ENOENT);
    if (!oldlenp) return Fail(EINVAL);
    SInt32 value = found->second;
    if (oldp) {
        // Room of 2 bytes fails here with *oldlenp still 2; room of 8 succeeds, and *oldlenp
        // becomes 4.
        if (*oldlenp < sizeof value) return Fail(ENOMEM);
        // Copied as bytes because the caller's buffer need not be aligned for an integer.
        std::memcpy(oldp, &value, sizeof value);
    }
    *oldlenp = sizeof value;
    return 0;
}

}  // namespace

int sysctl(int* name, unsigned int namelen, void* oldp, size_t* oldlenp, void* newp,
           size_t newlen) {
    RecordCall([&] {
        std::string numbers;
        // A null name is logged as empty braces and not read.
        for (unsigned int i = 0; name && i < namelen; ++i)
            numbers += (i ? ", " : "") + std::to_string(name[i]);
        return "sysctl({" + numbers + "}, " + Sizes(oldlenp, newp, newlen) + ")";
    });
    // Stays empty for a null name, another length or an unlisted pair, which ReadInteger turns
    // into ENOENT.
    std::optional<std::string> dotted;
    if (name && namelen == 2)
        for (const auto& row : kNumberedNames)
            if (row.first == name[0] && row.second == name[1]) dotted = row.name;
    return ReadInteger("sysctl", dotted, oldp, oldlenp, newp);
}

int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen) {
    RecordCall([&] {
        return "sysctlbyname(" + (name ? "\"" + std::string(name) + "\"" : std::string("null")) +
               ", " + Sizes(oldlenp, newp, newlen) + ")";
    });
    return ReadInteger("sysctlbyname", name ? std::optional<std::string>(name) : std::nullopt, oldp,
                       oldlenp, newp);
}

}  // namespace macos
