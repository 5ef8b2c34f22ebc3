// Any text as /etc/machine-info (shell-style assignments): never a crash or a hang, and a value
// found is never empty.
#include "fuzz/FuzzInput.h"
#include "macos/sources/live/NameFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    for (std::string_view name : {"PRETTY_HOSTNAME", "P", ""}) {
        auto value = macos::live::ShellAssignment(text, name);
        fuzz::Require(!value || !value->empty(), "a value found is never empty");
        if (value && !name.empty())
            fuzz::Require(text.find(std::string(name) + "=") != std::string_view::npos,
                          "a value needs an assignment to the name");
    }
    return 0;
}
