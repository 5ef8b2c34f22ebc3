// Loading described machines: each file is read within limits, its format chosen by its content
// (the table of formats), and the files are merged in the order given (Merge.h), the facts of a
// later file winning over those of an earlier one, a lossy report only filling gaps. A folder
// stands for the captures found in it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macos/model/Machine.h"
#include "macos/sources/described/assembly/CaptureFiles.h"
#include "macos/sources/described/assembly/ReportFolder.h"
#include "macos/sources/described/facts/IOKitClasses.h"
#include "macos/sources/described/facts/Imported.h"
#include "macos/sources/described/facts/MachineIdentity.h"

namespace macos::described {

// How many files one load takes, and how many bytes they may hold together (each file within
// CaptureFiles.h's kMostFileBytes).
constexpr size_t kMostFiles = 64;
constexpr size_t kMostLoadBytes = 64 * 1024 * 1024;

// The text read as its format, ioreg text with the class chains added to the known ones; error
// set for a text of no known format, or a capture that states no fact.
Imported ReadDescription(std::string_view text, const ClassChains& extraClasses = {});

struct LoadedMachine {
    Machine machine;
    ClassChains ioKitClasses;
    // One line each, "FILE:LINE: message", for the parts that were skipped.
    std::vector<std::string> warnings;
    // Set when the files cannot be loaded at all: one line naming the file (and its line), or the
    // files and why, and then nothing is loaded.
    std::optional<std::string> error;
    // Lines that follow the error: each Mac of files that state several, "FILE: MODEL SERIAL".
    std::vector<std::string> errorDetails;
};

// One file read: what it states, and what tells its Mac.
struct Capture {
    std::string path;
    Imported imported;
    OriginKind origins = OriginKind::CaptureLine;
    MachineIdentity identity;
    // Its warnings as a person reads them, one line each ("FILE:LINE: message").
    std::vector<std::string> warnings;
};

// The files of a load, read: the captures in order, and the lines about what was passed over,
// each standing before the capture it came before (or after them all).
struct CaptureSet {
    std::vector<Capture> captures;
    struct Note {
        size_t before;  // the index of the capture it came before; captures.size(): after all
        std::string line;
    };
    std::vector<Note> notes;
    // Files that were named or found but could not be read: each is a note too.
    size_t unreadable = 0;
    // Files found in a folder that are of no known format, or some other program's JSON.
    size_t passedOver = 0;
    std::optional<std::string> error;
    // The error is that the files hold no capture at all.
    bool noCapture = false;
    // Files that are each of two Macs (two reports pasted into one): never read into a machine,
    // each a note too. Each with one line a Mac, "FILE:LINE: serial number CK54202SR6V".
    struct TwoMacs {
        std::string path;
        std::vector<std::string> macs;
    };
    std::vector<TwoMacs> twoMacs;
};

// Reads the files in order ("-": standard input), each in its format. A folder (or an archive)
// named among them stands for every file below it whose content is of a known format, in the
// order of their paths, `depth` levels of folders down (links not followed); its other files are
// passed over, and a file that looks like a capture but cannot be read is a note. A file named
// that cannot be read, or files that hold no capture at all, are the error.
CaptureSet ReadCaptures(const std::vector<std::string>& paths, int depth = kFolderDepth);

// The Macs of a set of captures: each identified capture joins the Mac whose identity it shares
// (and contradicts in nothing), or is a Mac of its own.
struct MacGroups {
    std::vector<std::vector<size_t>> macs;  // the captures of each Mac, in order
    std::vector<MachineIdentity> identities;
    // Captures that state no identity and stand beside several Macs: of none of them.
    std::vector<size_t> ofNone;
};
// How a capture that states no identity finds its Mac: beside the one Mac of the whole set
// (none where there are several), or the one Mac of its nearest folder that holds any (none
// where that folder holds several).
enum class Nearest { WholeSet, Folder };
MacGroups GroupByMac(const CaptureSet& set, Nearest nearest);

// The machine the captures make, merged in order with the notes that stand among them: the
// captures are moved out of the set. `members` in increasing order.
LoadedMachine AssembleMachine(CaptureSet& set, const std::vector<size_t>& members);

// Reads and merges the files in order, as one Mac: files that state different Macs, or a file
// that states two, are the error, one detail line a Mac. Each file's warnings of one kind fold into one line, and a line
// is added for the model or the OS version two files state otherwise.
LoadedMachine LoadMachineFiles(const std::vector<std::string>& paths);

}  // namespace macos::described
