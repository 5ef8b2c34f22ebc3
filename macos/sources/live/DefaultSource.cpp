// The machine the services answer from until another is installed: this Linux machine, read
// below "/". Defined here, beside the live source, so the model names no source of its own.
#include <memory>

#include "macos/sources/live/LiveSource.h"

namespace macos {

std::shared_ptr<MachineSource> DefaultSource() { return std::make_shared<live::LiveSource>("/"); }

}  // namespace macos
