#include "macos/sources/described/formats/Formats.h"

#include <string>

#include "macos/sources/described/formats/IoregPlist.h"
#include "macos/sources/described/formats/IoregText.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/SwVersText.h"
#include "macos/sources/described/formats/TextEncoding.h"
#include "macos/sources/described/formats/SysctlText.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerText.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"
#include "macos/sources/described/formats/VmStatText.h"

namespace macos::described {
namespace {

// Readers that take no class chains.
template <Imported (*Read)(std::string_view)>
Imported Plain(std::string_view text, const ClassChains&) {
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

constexpr CaptureFormat kFormats[] = {
    {Format::SystemProfilerXml, LooksLikeSystemProfilerXml, ReportXml, OriginKind::CaptureLine},
    {Format::IoregPlist, LooksLikeIoregPlist, ImportIoregPlist, OriginKind::CaptureLine},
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
    std::string decoded;
    auto text = ProbeText(bytes, decoded);
    return text ? FormatOf(*text) : Format::Unknown;
}

}  // namespace macos::described
