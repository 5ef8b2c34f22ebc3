// The Carbon font calls: the system font's family number and a family's name.
#pragma once
#include "macos/types/MacTypes.h"

namespace macos {

typedef unsigned char Str255[256];  // a length byte, then up to 255 bytes of Mac Roman text

SInt16 GetSysFont();
// Writes the family's name; an unknown family gets the empty name.
void GetFontName(SInt16 family, Str255 name);

}  // namespace macos
