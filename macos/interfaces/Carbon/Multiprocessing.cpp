/*
 * Answers the processor count and the clock speeds from the current machine, logging each call
 * before the machine is asked for. The three speed calls share one helper, which gets the field to
 * read as a member pointer, so they differ just in name and field.
 */
#include "macos/interfaces/Carbon/Multiprocessing.h"

#include <optional>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

ItemCount MPProcessors() {
    RecordCall("MPProcessors()");
    return CurrentMachine(Facts::ProcessorCount)->mpProcessors.value_or(0);
}

static short Speed(const char* call, std::optional<SInt16> Machine::*figure) {
    RecordCall([&] { return std::string(call) + "()"; });
    auto machine = CurrentMachine(Facts::Clocks);
    return ((*machine).*figure).value_or(0);
}

short CurrentProcessorSpeed() {
    return Speed("CurrentProcessorSpeed", &Machine::currentProcessorMHz);
}
short MaximumProcessorSpeed() {
    return Speed("MaximumProcessorSpeed", &Machine::maximumProcessorMHz);
}
short MinimumProcessorSpeed() {
    return Speed("MinimumProcessorSpeed", &Machine::minimumProcessorMHz);
}

}  // namespace macos
