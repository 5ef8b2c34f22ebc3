// Nothing is invented: a fact the kernel (or the dump) does not report is left out, and its query
// fails.
#include "macos/sources/live/LiveSource.h"

#include "macos/sources/live/LiveDisplays.h"
#include "macos/sources/live/LiveFonts.h"
#include "macos/sources/live/LiveHardware.h"
#include "macos/sources/live/LiveNames.h"

namespace macos::live {

Machine LiveSource::Read(Facts wanted, Origins origins) {
    Machine machine;
    FactOrigins* from = origins == Origins::Given ? &machine.origins : nullptr;
    AddMemoryFacts(machine, wanted, files_, installedMemory_, from);
    AddProcessorFacts(machine, wanted, files_, coreCount_, from);
    AddNameFacts(machine, wanted, files_, from);
    AddFontFacts(machine, wanted, files_, from);
    AddDisplayFacts(machine, wanted, files_);
    AddHardwareFacts(machine, wanted, files_, from);
    return machine;
}

}  // namespace macos::live
