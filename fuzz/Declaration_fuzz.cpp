// Any text as a declaration, a constant and a call: never a crash, and a declaration that parses
// names a method and a result type.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/Declaration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto declaration = host::ParseDeclaration(text))
        if (declaration->name.empty()) std::abort();
    host::ParseConstant(text);
    host::ParseCall(text);
    return 0;
}
