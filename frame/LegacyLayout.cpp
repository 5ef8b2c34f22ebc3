// Converts the module definition to the legacy layout. Every block comes zero-filled from
// AllocateClearMemory; the host reads row counts as signed 32-bit numbers, and so does this code.
#include "frame/LegacyLayout.h"

#include <cstddef>
#include <cstring>

#include "frame/ClearMemory.h"
#include "frame/HostServices.h"

namespace {

bool HasRows(const void* rows, int32_t count) { return rows && count > 0; }

// The one conversion of a row table: a new block of count rows of legacyBytes, each the leading
// legacyBytes of a row of currentBytes. Null for a table without rows (a negative count copies
// nothing and needs no block) and when the block cannot be allocated; HasRows tells the two apart.
void* ConvertRows(const void* rows, int32_t count, size_t currentBytes, size_t legacyBytes) {
    if (!HasRows(rows, count)) return nullptr;
    // In 64 bits: a table that would reach 2^31 bytes is refused by the allocator, never wrapped.
    auto* block =
        static_cast<unsigned char*>(AllocateClearMemory(int64_t(count) * int64_t(legacyBytes)));
    if (!block) return nullptr;
    const auto* from = static_cast<const unsigned char*>(rows);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(block + size_t(i) * legacyBytes, from + size_t(i) * currentBytes, legacyBytes);
    return block;
}

template <typename Legacy, typename Current>
Legacy* LegacyRows(const Current* rows, int32_t count) {
    static_assert(sizeof(Legacy) <= sizeof(Current), "a legacy row is the leading words of a row");
    return static_cast<Legacy*>(ConvertRows(rows, count, sizeof(Current), sizeof(Legacy)));
}

// Fills one table's address and count words of the legacy record; false when the table has rows
// and their block could not be allocated.
template <typename Legacy, typename Current>
bool ConvertTable(const Current* rows, REALword count, Legacy*& legacyRows, REALword& legacyCount,
                  Legacy* (*convert)(const Current*, int32_t) = &LegacyRows<Legacy, Current>) {
    legacyCount = count;
    legacyRows = convert(rows, int32_t(count));
    return legacyRows || !HasRows(rows, int32_t(count));
}

}  // namespace

REALlegacyProperty* FixProperties(const REALproperty* properties, int32_t count) {
    return LegacyRows<REALlegacyProperty>(properties, count);
}

REALlegacyModuleDefinition* FixModule(const REALmoduleDefinition* definition) {
    auto* legacy = static_cast<REALlegacyModuleDefinition*>(
        AllocateClearMemory(int64_t(sizeof(REALlegacyModuleDefinition))));
    if (!legacy) return nullptr;
    legacy->version = CurrentREALControlVersion;
    legacy->name = definition->name;
    const REALmoduleDefinition& from = *definition;
    bool complete =
        ConvertTable(from.methods, from.methodCount, legacy->methods, legacy->methodCount) &&
        ConvertTable(from.constants, from.constantCount, legacy->constants,
                     legacy->constantCount) &&
        ConvertTable(from.properties, from.propertyCount, legacy->properties, legacy->propertyCount,
                     &FixProperties) &&
        ConvertTable(from.fourthTable, from.fourthTableCount, legacy->fourthTable,
                     legacy->fourthTableCount) &&
        ConvertTable(from.fifthTable, from.fifthTableCount, legacy->fifthTable,
                     legacy->fifthTableCount);
    if (complete) return legacy;
    // A failed allocation gives no record at all rather than one with a table missing, which the
    // host would take for a module without those rows. The record came zero-filled, so every
    // table not converted is still null and freeing all five is safe.
    FreeMemoryNow(legacy->methods);
    FreeMemoryNow(legacy->constants);
    FreeMemoryNow(legacy->properties);
    FreeMemoryNow(legacy->fourthTable);
    FreeMemoryNow(legacy->fifthTable);
    FreeMemoryNow(legacy);
    return nullptr;
}
