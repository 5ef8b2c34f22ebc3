// What the harnesses of a System Report's structured forms (the .spx's XML, system_profiler
// -json) hold the reader's report to alike: a warning only on a line the text has, at most one
// where the report breaks off; where the form gives lines, every fact, address and drive on one;
// drives only with a whole disk's name or none; and what the mapping makes of the report is a
// machine that a machine file can state and read back.
#pragma once
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/SystemReport/SystemReport.h"

namespace fuzz {

enum class ReportLines { Given, NotGiven };

inline void CheckReport(std::string_view text, const macos::described::SystemReport& report,
                        ReportLines given) {
    using namespace macos::described;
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
    auto onALine = [&](size_t line) { return given == ReportLines::NotGiven || (line >= 1 && line <= lines); };
    for (const auto& fact : report.facts)
        if (fact) Require(onALine(fact->line), "a fact on no line of the text");
    for (const auto& address : report.addresses)
        Require(onALine(address.address.line), "an address on no line of the text");
    for (const auto& drive : report.drives) {
        Require(onALine(drive.line), "a drive on no line of the text");
        if (!drive.bsdName) continue;
        const std::string& name = drive.bsdName->text;
        Require(name.size() > 4 && name.compare(0, 4, "disk") == 0 &&
                    name.find_first_not_of("0123456789", 4) == std::string::npos,
                "a drive named by no whole disk");
    }
    Imported imported = FromSystemReport(report);
    Require(!ReadMachineFile(WriteMachineFile(imported.machine)).error,
            "a machine the machine file cannot read back");
}

}  // namespace fuzz
