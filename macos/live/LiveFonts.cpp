// Linux has no system font of its own; the family fontconfig matches for "sans-serif" stands in.
// Without fontconfig the machine has no system font, and its name is empty.
#include "macos/live/LiveFonts.h"

#include <cstdio>

namespace macos::live {

std::string MacRomanFontName(const std::string& family) {
    std::string name;
    for (size_t i = 0; i < family.size() && name.size() < 255; ++i) {
        unsigned char c = static_cast<unsigned char>(family[i]);
        if (c == '\n' || c == '\r') continue;
        if (c < 0x80) {
            name += char(c);
        } else if ((c & 0xC0) != 0x80) {
            name += '?';  // one mark for each character that has no Mac Roman byte here
        }
    }
    return name;
}

void AddFontFacts(Machine& machine, Facts wanted, const LiveFiles& files) {
    // Fonts are this machine's own: a dump of another machine's files has none.
    if (!Includes(wanted, Facts::Font) || !files.IsThisMachine()) return;
    // A fixed command line: nothing from outside reaches the shell.
    FILE* pipe = popen("fc-match -f '%{family[0]}' sans-serif 2>/dev/null", "r");
    if (!pipe) return;
    std::string family;
    char buffer[256];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) family.append(buffer, got);
    int status = pclose(pipe);
    if (status != 0 || family.empty()) return;
    machine.systemFont = SystemFont{0, MacRomanFontName(family)};
}

}  // namespace macos::live
