// Any text as a password entry's comment field: never a crash, and a full name is the comment's
// first comma-separated field, never empty.
#include "fuzz/FuzzInput.h"
#include "macos/sources/live/NameFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    auto name = macos::live::FullNameFromComment(text);
    std::string_view first = text.substr(0, text.find(','));
    fuzz::Require(first.empty() ? !name : name && *name == first,
                  "the full name is the first field, absent when that is empty");
    return 0;
}
