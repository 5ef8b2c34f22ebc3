// Nothing is invented: a fact the kernel (or the dump) does not report is left out, and its query
// fails.
#include "macos/live/LiveSource.h"

#include "macos/live/LiveDisplays.h"
#include "macos/live/LiveFonts.h"
#include "macos/live/LiveHardware.h"
#include "macos/live/LiveNames.h"

namespace macos::live {

Machine LiveSource::Read(Facts wanted) {
    Machine machine;
    AddMemoryFacts(machine, wanted, files_, installedMemory_);
    AddProcessorFacts(machine, wanted, files_, coreCount_);
    AddNameFacts(machine, wanted, files_);
    AddFontFacts(machine, wanted, files_);
    AddDisplayFacts(machine, wanted, files_);
    AddHardwareFacts(machine, wanted, files_);
    return machine;
}

}  // namespace macos::live
