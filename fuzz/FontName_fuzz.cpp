// Any bytes as the family name fontconfig prints: never a crash; the Mac Roman name is at most
// 255 bytes of ASCII without line ends, and an ASCII name that fits is kept as it is.
#include <algorithm>
#include <string>

#include "fuzz/FuzzInput.h"
#include "macos/sources/live/LiveFonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string family(fuzz::Text(data, size));
    std::string name = macos::live::MacRomanFontName(family);
    auto isPlain = [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\n' && c != '\r';
    };
    fuzz::Require(name.size() <= 255, "at most 255 bytes");
    fuzz::Require(std::all_of(name.begin(), name.end(), isPlain), "ASCII without line ends");
    if (family.size() <= 255 && std::all_of(family.begin(), family.end(), isPlain))
        fuzz::Require(name == family, "an ASCII name that fits is kept");
    return 0;
}
