// A fleet: every Mac found below folders, one record each, in path order, never one machine made
// of two. Each entry of a fleet's folder is a unit (a folder with everything below it, an archive,
// or a lone capture), read as --machine reads it; a unit whose files state several Macs is split
// by what identifies each, a file that states none joining the one Mac of its nearest folder
// that holds any (none where that folder holds several). The same Mac in two units stays two
// records: two captures of one Mac are two witnesses, compared, not merged.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "macos/sources/described/assembly/Import.h"

namespace macos::described {

// Levels of folders below a fleet's folder that are searched (the unit's own level included).
constexpr int kFleetDepth = 8;

struct FleetUnit {
    std::string dir;   // the fleet's folder, as given
    std::string path;  // the entry: "DIR/NAME"
    bool lone = false;  // a capture standing directly in the fleet's folder
    // What its records' names are relative to, and begin with: "" for one fleet folder, the
    // folder as given where there are several.
    std::string namePrefix;
    // Lone captures of one folder would all take the folder's name: each takes its serial too.
    bool sharesName = false;
};

struct FleetUnits {
    std::vector<FleetUnit> units;
    size_t passedOver = 0;  // entries of no known format directly in a fleet's folder
    std::optional<std::string> error;  // a fleet's folder that cannot be read
};
// The units of the folders, in order: each folder's entries by name.
FleetUnits ListFleetUnits(const std::vector<std::string>& dirs);

struct FleetMac {
    // The nearest folder holding all its files, relative to the fleet's folder (the folder's own
    // name for files directly in it), and "#" and its serial where another record's would be
    // the same.
    std::string name;
    std::vector<std::string> files;  // the captures its machine is made of, in order
    // As --machine on these files alone loads them, warnings included; with the unit's notes
    // (files that could not be read, files of no Mac) among them.
    LoadedMachine loaded;
    MachineIdentity identity;
};

struct FleetUnitRead {
    std::vector<FleetMac> macs;
    size_t filesRead = 0;     // captures read
    size_t passedOver = 0;    // files of no known format
    size_t unreadable = 0;    // files that could not be read (named in every record's warnings)
    size_t ofNone = 0;        // files that state no Mac, beside several
    std::optional<std::string> error;  // the unit could not be read at all
};
// The Macs of one unit.
FleetUnitRead ReadFleetUnit(const FleetUnit& unit);

}  // namespace macos::described
