// The default machine model: this Linux machine, fact by fact. Nothing is invented: a fact the
// kernel does not report is left out, and its query fails.
#include "macos/Machine.h"
#include "macos/live/LiveDisplays.h"
#include "macos/live/LiveFonts.h"
#include "macos/live/LiveHardware.h"
#include "macos/live/LiveMemory.h"
#include "macos/live/LiveNames.h"
#include "macos/live/LiveProcessor.h"

namespace macos {

Machine LiveMachine() {
    Machine machine;
    live::AddMemoryFacts(machine);
    live::AddProcessorFacts(machine);
    live::AddNameFacts(machine);
    live::AddFontFacts(machine);
    live::AddDisplayFacts(machine);
    live::AddHardwareFacts(machine);
    return machine;
}

}  // namespace macos
