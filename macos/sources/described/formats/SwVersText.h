// What `sw_vers` prints ("ProductName:", "ProductVersion:", "BuildVersion:" lines) as the
// version selectors. A pure converter from text to model.
#pragma once
#include <string_view>

#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// Whether the first line past blank ones is a "ProductName:" or "ProductVersion:" line.
bool LooksLikeSwVers(std::string_view text);
// ProductVersion into "sys1".."sys3" and "sysv"; a line of another form, or a version that
// cannot be read, is a warning.
Imported ReadSwVers(std::string_view text);

}  // namespace macos::described
