// The text `ioreg -l` prints (the IOService plane) read into the machine model's registry, its
// displays, the console user and the kernel's version (an IoregDump, as `ioreg -a` is read). A
// pure converter over text in memory: nothing here opens a file.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macos/model/Machine.h"
#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/Imported.h"
#include "macos/sources/described/facts/SourceWarning.h"
#include "macos/sources/described/formats/IoregDump.h"

namespace macos::described {

// Whether the text looks like ioreg's printing of a registry plane.
bool LooksLikeIoreg(std::string_view text);

// Reads the dump; what cannot be read is skipped with a warning. Never throws.
IoregDump ReadIoreg(std::string_view text, const ClassChains& extra = {});

}  // namespace macos::described
