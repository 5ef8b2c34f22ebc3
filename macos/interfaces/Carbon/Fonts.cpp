#include "macos/interfaces/Carbon/Fonts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

SInt16 GetSysFont() {
    RecordCall("GetSysFont()");
    // The number needs no reading of the live machine, whose family is always 0; only the name
    // is asked of its font configuration, once per query of the name.
    auto machine = CurrentMachine(Facts::None);
    return machine->systemFont ? machine->systemFont->family : 0;
}

void GetFontName(SInt16 family, Str255 name) {
    RecordCall([&] { return "GetFontName(" + std::to_string(family) + ")"; });
    if (!name) return;
    name[0] = 0;
    auto machine = CurrentMachine(Facts::Font);
    if (!machine->systemFont || machine->systemFont->family != family) return;
    const std::string& text = machine->systemFont->name;
    size_t length = std::min<size_t>(text.size(), 255);
    name[0] = UInt8(length);
    std::memcpy(name + 1, text.data(), length);
}

}  // namespace macos
