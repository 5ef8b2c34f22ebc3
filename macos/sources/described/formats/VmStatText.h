// What `vm_stat` prints as the Mach host's page size (its title line) and its free page count
// ("Pages free:"). A pure converter from text to model.
#pragma once
#include <string_view>

#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// Whether the first line past blank ones is vm_stat's title, "Mach Virtual Memory Statistics:".
bool LooksLikeVmStat(std::string_view text);
// The page size and the free pages; a line that is not "Label: value", or one of the two whose
// number cannot be read, is a warning.
Imported ReadVmStat(std::string_view text);

}  // namespace macos::described
