// Any bytes as a System Report's XML form: never a crash, an overread, a hang or an exception;
// a warning only on a line the text has, at most one where the report breaks off; drives only
// with a whole disk's name or none; and what the mapping makes of the report is a machine that a
// machine file can state and read back. The seeds in seeds/spx/ are the sections cut from the
// MacBook Pro 8,3's report for the reader's tests (tests/SystemProfilerXml_test.cpp), one cut
// short.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    using fuzz::Require;
    std::string_view text = fuzz::Text(data, size);
    (void)LooksLikeSystemProfilerXml(text);
    SystemReport report = ReadSystemProfilerXml(text);

    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    size_t breaks = 0;
    for (const auto& warning : report.warnings) {
        Require(warning.line <= lines, "a warning past the last line");
        breaks += warning.message.find("breaks off") != std::string::npos;
    }
    Require(breaks <= 1, "the report breaks off twice");
    for (const auto& drive : report.drives) {
        if (!drive.bsdName) continue;
        const std::string& name = drive.bsdName->text;
        Require(name.size() > 4 && name.compare(0, 4, "disk") == 0 &&
                    name.find_first_not_of("0123456789", 4) == std::string::npos,
                "a drive named by no whole disk");
    }

    Imported imported = FromSystemReport(report);
    Require(!ReadMachineFile(WriteMachineFile(imported.machine)).error,
            "a machine the machine file cannot read back");
    return 0;
}
