// The capture formats a described machine is read from, one row each: how the format is told
// apart by its content, and its reader, which turns the text into what it states (Imported). The
// assembly of a machine reaches the readers through this table alone; a new format is a reader
// and a row here.
#pragma once
#include <string_view>

#include "macos/model/Origin.h"
#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

enum class Format {
    Unknown,
    MachineFile,
    Ioreg,
    IoregPlist,
    Sysctl,
    SwVers,
    VmStat,
    SystemProfilerText,
    SystemProfilerXml,
    SystemProfilerJson
};

struct CaptureFormat {
    Format format;
    // Whether the text (or its first bytes) is of this format, judged by its content alone.
    bool (*detects)(std::string_view text);
    // The text as the facts it states; `extraClasses` are class chains that machine files loaded
    // beside it give (only registry readers use them).
    Imported (*read)(std::string_view text, const ClassChains& extraClasses);
    // What the origins of its facts are: a key of a machine file, or a line of a capture.
    OriginKind origins;
};

// The row of the text's format: the first, in the table's order, whose detector accepts it (an
// `.spx` is XML before it could be anything else, and told from `ioreg -a` by the keys of its
// first dictionary; a JSON object keyed by data types is a System Report, one with a machine
// file's keys a machine file); null for a text of no known format.
const CaptureFormat* FindFormat(std::string_view text);
// The format the text is in, judged by its content alone.
Format FormatOf(std::string_view text);
// The format of a file's bytes (or its first bytes) in any encoding that is read: FormatOf of the
// text they decode to (TextEncoding.h); Unknown for an encoding that is not read.
Format FormatOfBytes(std::string_view bytes);
// Why a text of no known format is refused, with the line that shows it: bytes that are no text
// at all, a JSON object of neither kind (its keys), or text of some other program.
SourceWarning NoFormatReason(std::string_view text);

}  // namespace macos::described
