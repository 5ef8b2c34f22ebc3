// The system font of the live machine, asked of its font configuration.
#pragma once
#include <string>

#include "macos/model/Machine.h"
#include "macos/sources/live/LiveFiles.h"

namespace macos::live {

// The family name as fontconfig gives it (UTF-8), as a Mac Roman name of at most 255 bytes:
// ASCII kept, every other character a '?', line ends dropped.
std::string MacRomanFontName(const std::string& family);

void AddFontFacts(Machine& machine, Facts wanted, const LiveFiles& files,
                  FactOrigins* origins = nullptr);

}  // namespace macos::live
