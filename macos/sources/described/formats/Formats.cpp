/*
 * Picks the reader for a captured text by its content: the rows of kFormats are tried in order,
 * and the first whose detector accepts the text wins. FormatOfBytes decodes raw bytes before
 * asking the same question, and NoFormatReason words the refusal for a text that no row accepts.
 * The small functions ahead of the table give readers of different shapes the one signature its
 * rows hold.
 */
#include "macos/sources/described/formats/Formats.h"

#include <string>

#include "macos/sources/described/formats/IoregPlist.h"
#include "macos/sources/described/formats/IoregText.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/SwVersText.h"
#include "macos/sources/described/formats/TextEncoding.h"
#include "macos/sources/described/formats/SysctlText.h"
#include "macos/sources/described/formats/JsonTree.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerJson.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerText.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"
#include "macos/sources/described/formats/VmStatText.h"

namespace macos::described {
namespace {

// Readers that take no class chains.
template <Imported (*Read)(std::string_view)>
Imported Plain(std::string_view text, const ClassChains&) {
    // The reader is a template argument, so each use is a plain function whose address fits the
    // row's read pointer; a capturing lambda would not.
    return Read(text);
}

Imported Ioreg(std::string_view text, const ClassChains& extraClasses) {
    return ImportIoreg(ReadIoreg(text, extraClasses));
}

Imported ReportText(std::string_view text, const ClassChains&) {
    return FromSystemReport(ReadSystemProfilerText(text));
}

Imported ReportXml(std::string_view text, const ClassChains&) {
    return FromSystemReport(ReadSystemProfilerXml(text));
}

Imported ReportJson(std::string_view text, const ClassChains&) {
    return FromSystemReport(ReadSystemProfilerJson(text));
}

// Order is part of the rule: a row placed above another takes every text that both detectors
// accept. Format::Unknown has no row and is only the answer when none matches.
constexpr CaptureFormat kFormats[] = {
    {Format::SystemProfilerXml, LooksLikeSystemProfilerXml, ReportXml, OriginKind::CaptureLine},
    {Format::IoregPlist, LooksLikeIoregPlist, ImportIoregPlist, OriginKind::CaptureLine},
    {Format::SystemProfilerJson, LooksLikeSystemProfilerJson, ReportJson, OriginKind::CaptureLine},
    {Format::MachineFile, LooksLikeMachineFile, Plain<ReadMachineFile>, OriginKind::MachineFile},
    {Format::VmStat, LooksLikeVmStat, Plain<ReadVmStat>, OriginKind::CaptureLine},
    {Format::SwVers, LooksLikeSwVers, Plain<ReadSwVers>, OriginKind::CaptureLine},
    {Format::Ioreg, LooksLikeIoreg, Ioreg, OriginKind::CaptureLine},
    {Format::Sysctl, LooksLikeSysctl, Plain<ReadSysctl>, OriginKind::CaptureLine},
    {Format::SystemProfilerText, LooksLikeSystemProfilerText, ReportText, OriginKind::CaptureLine},
};

}  // namespace

const CaptureFormat* FindFormat(std::string_view text) {
    for (const CaptureFormat& row : kFormats)
        if (row.detects(text)) return &row;
    return nullptr;
}

Format FormatOf(std::string_view text) {
    const CaptureFormat* row = FindFormat(text);
    return row ? row->format : Format::Unknown;
}

Format FormatOfBytes(std::string_view bytes) {
    // Declared outside the call because the probed text may be a view into it, so it has to live
    // until FormatOf is done.
    std::string decoded;
    auto text = ProbeText(bytes, decoded);
    return text ? FormatOf(*text) : Format::Unknown;
}

SourceWarning NoFormatReason(std::string_view text) {
    // Bytes that are no text at all (binary, UTF-16 with a mark before garbage) are named as
    // such rather than as text of some other program.
    if (!LooksLikeText(text)) return {0, "not text in an encoding that is read"};
    // As much as the detectors look at.
    JsonObjectStart start = LookAtJsonObject(text, 64 * 1024);
    if (!start.object)
        return {0, "not a machine file, nor ioreg, sysctl, sw_vers, vm_stat or System Profiler output"};
    // Bounds the message together with Excerpt, which shortens each key: an object with 9 keys
    // names six and ends with "and 3 more".
    constexpr size_t kNamed = 6;
    std::string keys;
    for (size_t i = 0; i < start.keys.size() && i < kNamed; ++i)
        keys += (i ? ", \"" : "\"") + Excerpt(start.keys[i]) + "\"";
    if (start.keyCount > kNamed) keys += " and " + std::to_string(start.keyCount - kNamed) + " more";
    return {start.firstKeyLine,
            "a JSON object, but neither a machine file nor a System Report: its keys are " + keys};
}

}  // namespace macos::described
