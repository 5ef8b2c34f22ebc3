// The merge of what the files given state, in their order. A single fact (a name, the page size,
// a processor clock, the system font) and each Gestalt selector, sysctl name, stated file and
// class chain is replaced when a later file states it. The OS version is one fact of four
// selectors ("sys1".."sys3", "sysv"), and an exact version is never replaced by one inferred from
// a Darwin version: a later file's version wins unless it is less exact than the one in force.
// Registry entries merge by name: a later entry replaces the earlier one of its name where that
// stood, and new ones follow in their order. A later file's displays or renderers replace the
// whole list, its main display and registry failure switches the earlier ones. A file cannot
// take a fact away: an empty list or a missing key says nothing.
//
// A System Report is lossy (it rounds, hides and reorders): its facts only fill what no exact
// source states, in whichever order the files come, and with any registry entry from an exact
// source its platform entry, interface and drives are left out whole. Between reports, the later
// one wins. An exact version from a report still replaces one inferred from a Darwin version.
#pragma once
#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// Adds what a later file states to what earlier files stated.
void Merge(Imported& into, Imported later);
// Adds what a lossy source states where the exact sources merged into `into` state nothing.
void FillGaps(Imported& into, Imported lossy);

}  // namespace macos::described
