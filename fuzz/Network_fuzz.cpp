// Any text as /proc/net/route and as an interface's address and number files: never a crash; the
// default-route interfaces are named once each, as the text names them, and rank first among the
// physical interfaces; an address is six bytes, not all zero, that read back as the text.
#include <algorithm>
#include <cstdio>
#include <string>

#include "fuzz/FuzzInput.h"
#include "macos/sources/live/HardwareFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::live;
    std::string_view text = fuzz::Text(data, size);

    std::vector<std::string> routes = DefaultRouteInterfaces(text);
    std::vector<NetworkInterface> physical;
    for (size_t i = 0; i < routes.size(); ++i) {
        const std::string& name = routes[i];
        fuzz::Require(
            !name.empty() && std::none_of(name.begin(), name.end(), fuzz::IsSpaceOrLineEnd),
            "an interface name is one field");
        fuzz::Require(text.find(name) != std::string_view::npos, "an interface name is the text's");
        fuzz::Require(std::count(routes.begin(), routes.end(), name) == 1, "each interface once");
        // Numbered against the route order, so the lowest number alone would pick the last.
        physical.push_back({name, int64_t(routes.size() - i)});
    }
    auto primary = PrimaryInterface(physical, routes);
    fuzz::Require(routes.empty() ? !primary : primary == routes.front(),
                  "the first default-route interface is the primary one");
    fuzz::Require(!PrimaryInterface({}, routes), "no physical interface, no primary one");

    if (auto address = EthernetAddress(text)) {
        fuzz::Require(address->size() == 6, "an address is six bytes");
        fuzz::Require(std::any_of(address->begin(), address->end(), [](char c) { return c != 0; }),
                      "an address is not all zeros");
        char written[18];
        const auto* b = reinterpret_cast<const unsigned char*>(address->data());
        std::snprintf(written, sizeof written, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2],
                      b[3], b[4], b[5]);
        std::string trimmed(text);
        trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
        for (char& c : trimmed) c = char(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        fuzz::Require(trimmed == written, "an address reads back as the text");
    }
    SysfsNumber(text);
    return 0;
}
