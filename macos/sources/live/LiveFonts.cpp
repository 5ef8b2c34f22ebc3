// Linux has no system font of its own; the family fontconfig matches for "sans-serif" stands in,
// asked of the library on every query (which keeps its configuration while it is up to date).
// Without fontconfig, or without a match, the machine has no system font, and its name is empty.
#include "macos/sources/live/LiveFonts.h"

#include "codecs/Utf8.h"
#include "macos/sources/live/Fontconfig.h"

namespace macos::live {

std::string MacRomanFontName(const std::string& family) {
    std::string name;
    for (size_t i = 0; i < family.size() && name.size() < 255; ++i) {
        unsigned char c = static_cast<unsigned char>(family[i]);
        if (c == '\n' || c == '\r') continue;
        if (c < 0x80) {
            name += char(c);
        } else if (!codecs::IsUTF8Continuation(c)) {
            name += '?';  // one mark for each character that has no Mac Roman byte here
        }
    }
    return name;
}

void AddFontFacts(Machine& machine, Facts wanted, const LiveFiles& files, FactOrigins* origins) {
    // Fonts are this machine's own: a dump of another machine's files has none.
    if (!Includes(wanted, Facts::Font) || !files.IsThisMachine()) return;
    auto family = Fontconfig::System().MatchFamily("sans-serif");
    if (!family) return;
    machine.systemFont = SystemFont{0, MacRomanFontName(*family)};
    if (origins)
        origins->Of(SingleFact::SystemFont) = origins->Live(OriginKind::KernelCall, "fontconfig");
}

}  // namespace macos::live
