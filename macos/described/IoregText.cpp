#include "macos/described/IoregText.h"

namespace macos::described {

bool LooksLikeIoreg(std::string_view) { return false; }

IoregDump ReadIoreg(std::string_view, const ClassChains&) { return {}; }

}  // namespace macos::described
