// The live machine as a source of facts: each query reads, at that moment, the facts it asks for
// and no others. Two facts are kept between calls, each while a witness read on every call is
// unchanged (see LiveMemory.h and LiveProcessor.h); they belong to this source, and so to its
// root, alone.
#pragma once
#include <string>

#include "macos/model/Machine.h"
#include "macos/sources/live/LiveFiles.h"
#include "macos/sources/live/LiveMemory.h"
#include "macos/sources/live/LiveProcessor.h"

namespace macos::live {

class LiveSource : public MachineSource {
  public:
    explicit LiveSource(std::string root) : files_(std::move(root)) {}
    // Safe to call from several threads at once. With origins, each fact says which file or
    // kernel call gave it; without, nothing is spent on saying so.
    Machine Read(Facts wanted, Origins origins) override;

  private:
    LiveFiles files_;
    InstalledMemoryCache installedMemory_;
    CoreCountCache coreCount_;
};

}  // namespace macos::live
