// Nothing is invented: a fact the kernel (or the dump) does not report is left out, and its query
// fails.
#include "macos/sources/live/LiveSource.h"

#include "macos/sources/live/LiveDisplays.h"
#include "macos/sources/live/LiveFonts.h"
#include "macos/sources/live/LiveHardware.h"
#include "macos/sources/live/LiveNames.h"

namespace macos::live {

Machine LiveSource::Read(Facts wanted, bool withOrigins) {
    Machine machine;
    FactOrigins* origins = withOrigins ? &machine.origins : nullptr;
    AddMemoryFacts(machine, wanted, files_, installedMemory_, origins);
    AddProcessorFacts(machine, wanted, files_, coreCount_, origins);
    AddNameFacts(machine, wanted, files_, origins);
    AddFontFacts(machine, wanted, files_, origins);
    AddDisplayFacts(machine, wanted, files_);
    AddHardwareFacts(machine, wanted, files_, origins);
    return machine;
}

}  // namespace macos::live
