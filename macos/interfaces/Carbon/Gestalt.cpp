/*
 * Answers a Gestalt selector from the table of the current machine. A call is logged first, then
 * may be made to fail on request, and only after that is the machine asked for, together with the
 * facts its answer rests on. The lookup then ends in an unknown selector, an error stored for that
 * selector, or a response.
 */
#include "macos/interfaces/Carbon/Gestalt.h"

#include <string>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {
namespace {

// The facts each selector answers from, one row each; any other selector needs none (a described
// machine may still know it).
struct SelectorFacts {
    OSType selector;
    Facts facts;
};
constexpr SelectorFacts kSelectorFacts[] = {
    {FourCharCode("ram "), Facts::InstalledMemory}, {FourCharCode("ramm"), Facts::InstalledMemory},
    {FourCharCode("lram"), Facts::LogicalMemory},   {FourCharCode("pclk"), Facts::Clocks},
    {FourCharCode("mclk"), Facts::Clocks},          {FourCharCode("bclk"), Facts::Clocks},
    {FourCharCode("bclm"), Facts::Clocks},          {FourCharCode("cput"), Facts::ProcessorType},
};

Facts FactsOf(OSType selector) {
    for (const auto& row : kSelectorFacts)
        if (row.selector == selector) return row.facts;
    return Facts::None;
}

std::string SelectorText(OSType selector) {
    std::string text = "'";
    // Takes the highest byte first, so the code prints in reading order: 0x72616D20 gives 'ram '.
    for (int shift = 24; shift >= 0; shift -= 8) text += char((selector >> shift) & 0xFF);
    return text + "'";
}

}  // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
    RecordCall([&] { return "Gestalt(" + SelectorText(selector) + ")"; });
    if (FailsOnRequest("Gestalt")) return gestaltUndefSelectorErr;
    auto machine = CurrentMachine(FactsOf(selector));
    auto found = machine->gestalt.find(selector);
    if (found == machine->gestalt.end()) return gestaltUndefSelectorErr;
    // A known selector can carry an error of its own; returning here leaves the response
    // untouched.
    if (found->second.result != noErr) return found->second.result;
    // With a null response the caller still gets the result code.
    if (response) *response = found->second.response;
    return noErr;
}

}  // namespace macos
