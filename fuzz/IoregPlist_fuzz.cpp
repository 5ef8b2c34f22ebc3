// Any bytes as the property list `ioreg -a` prints: never a crash, an overread, a hang or an
// exception; every origin and warning on a line the text has; entry names unique, each parent an
// entry read before its child; and the facts a machine that a machine file can state and read
// back. The seeds in seeds/ioregplist/ are the MacBook Pro 12,1's capture in this form, made-up
// dumps of the shapes the reader's tests pin (tests/IoregPlist_test.cpp), and one cut short.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "fuzz/FuzzInput.h"
#include "macos/sources/described/formats/IoregPlist.h"
#include "macos/sources/described/formats/MachineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    using fuzz::Require;
    std::string_view text = fuzz::Text(data, size);
    (void)LooksLikeIoregPlist(text);
    IoregDump dump = ReadIoregPlist(text);

    size_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    for (const auto& warning : dump.warnings) Require(warning.line <= lines, "a warning past the last line");
    std::unordered_set<std::string> names;
    for (const auto& entry : dump.entries) {
        Require(entry.parent.empty() || names.count(entry.parent), "a parent not read before its child");
        Require(names.insert(entry.name).second, "two entries of one name");
        Require(entry.origin.line >= 1 && entry.origin.line <= lines, "an entry off the text's lines");
        for (size_t i = 0; i < entry.properties.size(); ++i) {
            size_t line = macos::PropertyOrigin(entry, i).line;
            Require(line >= 1 && line <= lines, "a property off the text's lines");
        }
    }

    Imported imported = ImportIoreg(std::move(dump));
    Require(!ReadMachineFile(WriteMachineFile(imported.machine)).error,
            "a machine the machine file cannot read back");
    return 0;
}
