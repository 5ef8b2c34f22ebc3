// The module definition in the layout of hosts of interface version 9: a 12-word record whose row
// tables hold the leading words of the current rows. Relies on the host records of HostRecords.h
// and on the frame's allocation pair.
#pragma once
#include <cstdint>

#include "frame/HostRecords.h"

// A new legacy record for the definition, word 0 set to CurrentREALControlVersion, the name shared
// and each table converted into a new block (null for a null table or a count below 1, the count
// carried over unchanged). Null when any block cannot be allocated; nothing allocated is then left
// behind. The caller frees the record with FreeMemoryNow; the row tables it points to are the
// caller's to keep.
REALlegacyModuleDefinition* FixModule(const REALmoduleDefinition* definition);

// A new table of count legacy property rows, the first 10 words of each 12-word row; null for null
// rows, a count below 1, or when the block cannot be allocated.
REALlegacyProperty* FixProperties(const REALproperty* properties, int32_t count);
