// The default machine model: this Linux machine, fact by fact. Nothing is invented: a fact the
// kernel does not report is left out, and its query fails.
#include "macos/Machine.h"
#include "macos/live/LiveFonts.h"
#include "macos/live/LiveMemory.h"

namespace macos {

Machine LiveMachine() {
    Machine machine;
    live::AddMemoryFacts(machine);
    live::AddFontFacts(machine);
    return machine;
}

}  // namespace macos
