// Any text as /proc/meminfo and as a memory block's size and state files: never a crash, a figure
// only for a name the text assigns, and a block size that is the text's own hexadecimal number.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "fuzz/FuzzInput.h"
#include "macos/sources/live/MemoryFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::live;
    std::string_view text = fuzz::Text(data, size);
    for (std::string_view name : {"MemTotal", "MemFree", "MemAvailable", "Cached", ""}) {
        if (!MeminfoBytes(text, name)) continue;
        std::string assigned = std::string(name) + ":";
        fuzz::Require(text.substr(0, assigned.size()) == assigned ||
                          text.find("\n" + assigned) != std::string_view::npos,
                      "a figure comes from a line that begins with the name and a colon");
    }
    if (auto blockSize = MemoryBlockSize(text)) {
        fuzz::Require(*blockSize != 0, "a block size is never 0");
        // Written back in hexadecimal, the size is the text without blanks and leading zeros.
        char written[32];
        std::snprintf(written, sizeof written, "%" PRIx64, *blockSize);
        std::string digits;
        for (char c : text)
            if (!fuzz::IsSpaceOrLineEnd(c))
                digits += char(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        digits.erase(0, digits.find_first_not_of('0'));
        fuzz::Require(digits == written, "a block size is the number the text writes");
    }
    MemoryBlockOnline(text);
    return 0;
}
