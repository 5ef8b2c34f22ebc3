// Any bytes as a System Report's JSON form: never a crash, an overread, a hang or an exception;
// a warning only on a line the text has, at most one where the report breaks off; every fact,
// address and drive on a line the text has; drives only with a whole disk's name or none; and
// what the mapping makes of the report is a machine that a machine file can state and read back.
// The seeds in seeds/spjson/ are small made-up reports (a number_processors of each form, numbers
// as strings, a byte-order mark, an unknown data type, JSON of neither kind) and the MacBook Pro
// 8,3's `.spx` written as JSON, cut down to its overview, network and storage sections.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    using fuzz::Require;
    std::string_view text = fuzz::Text(data, size);
    (void)LooksLikeSystemProfilerJson(text);
    SystemReport report = ReadSystemProfilerJson(text);

    // Lines as the readers count them: LF, CRLF or CR alone.
    size_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        lines += text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'));
    size_t breaks = 0;
    for (const auto& warning : report.warnings) {
        Require(warning.line <= lines, "a warning past the last line");
        breaks += warning.message.find("breaks off") != std::string::npos;
    }
    Require(breaks <= 1, "the report breaks off twice");
    for (const auto& fact : report.facts)
        if (fact) Require(fact->line >= 1 && fact->line <= lines, "a fact on no line of the text");
    for (const auto& address : report.addresses)
        Require(address.address.line >= 1 && address.address.line <= lines,
                "an address on no line of the text");
    for (const auto& drive : report.drives) {
        Require(drive.line >= 1 && drive.line <= lines, "a drive on no line of the text");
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
