// Any bytes as ioreg's text: never a crash, an overread or a hang, and what is read is a registry
// the services can search: names unique, each parent an entry read before its child, dictionary
// keys unique, displays on entries of the dump, warnings on lines of the text. The seeds in
// seeds/ioreg/ are runs of whole lines cut from the captures in tests/captures/ (the Mac mini's
// `ioreg -lw0`, the MacBook Pro 10.6.6's `ioreg -l` with its CRLF, its lines cut at 400 columns and
// its cut end, and the MacBook Pro's platform entry).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "macos/sources/described/formats/IoregText.h"
#include "macos/sources/described/formats/TextLines.h"

namespace {

using macos::plist::Node;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "ioreg reader: %s\n", what);
    std::abort();
}

void CheckNode(const Node& node, int depth) {
    Check(depth <= 64, "a value nested deeper than the limit");
    if (node.kind() == Node::Kind::Dict) {
        std::set<std::string> keys;
        for (const auto& [key, value] : node.entries()) {
            Check(keys.insert(key).second, "a dictionary key twice");
            CheckNode(value, depth + 1);
        }
    }
    for (const auto& item : node.items()) CheckNode(item, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)LooksLikeIoreg(text);
    // A machine file's table from the first bytes, so its chains are followed too.
    ClassChains extra;
    if (size >= 2)
        extra[std::string(1, char(data[0]))] = {std::string(1, char(data[1])), "IOService"};
    if (size >= 3)
        extra[std::string(1, char(data[1]))] = {std::string(1, char(data[2])),
                                                std::string(1, char(data[0]))};
    IoregDump dump = ReadIoreg(text, extra);

    size_t lines = LineAt(text, text.size());
    std::set<std::string> names;
    for (const auto& entry : dump.entries) {
        Check(entry.parent.empty() || names.count(entry.parent),
              "a parent that is no earlier entry");
        Check(names.insert(entry.name).second, "two entries of one name");
        Check(entry.classes.size() <= 64, "a class chain longer than the limit");
        std::set<std::string> keys;
        for (const auto& [key, value] : entry.properties) {
            Check(keys.insert(key).second, "a property twice on one entry");
            CheckNode(value, 0);
        }
    }
    Check(dump.displays.size() <= 32, "more displays than OpenGL masks");
    for (const auto& display : dump.displays)
        Check(names.count(display.registryEntry) == 1, "a display on no entry of the dump");
    for (const auto& warning : dump.warnings)
        Check(warning.line <= lines, "a warning past the last line");
    return 0;
}
