// The bytes of a host string in a chosen encoding, through the host's string-data services or,
// on hosts without them, through a fallback built from "StringGetCString" and the global method
// "LenB". Every service is reached through its one cache slot (frame/HostServices.h).
//
// A filled record's word 0 holds the counted bytes. Only the fallback's blocks promise more: four
// zero bytes after them. Of the host's blocks nothing past the count may be read.
#pragma once
#include <cstdint>

#include "frame/HostRecords.h"

// Which path filled a record, so that it goes back the same way: a block of the host's goes to
// the host's dispose service, a block of the fallback's goes to free.
enum class StringDataSource { kNone, kHost, kFallback };

// Fills the record with the string's bytes in the encoding (0xFFFF: as stored); kNone, and the
// record untouched, on failure.
StringDataSource FillStringData(REALstring string, uint32_t encoding, REALstringData* record);
// Gives back what FillStringData put into the record, the way that filled it; kNone does nothing.
// The record's words are not cleared.
void ReleaseStringData(StringDataSource source, REALstringData* record);

// The wrapper of "PluginGetStringData": nonzero and a filled record on success, 0 on failure.
int32_t REALGetStringData(REALstring string, uint32_t encoding, REALstringData* record);
// The wrapper of "PluginDisposeStringData", for a record REALGetStringData filled: a block the
// fallback handed out goes to free, never to the host, whatever the host offers by now; any other
// goes to the host's dispose service (and stays with the host when there is none).
void REALDisposeStringData(REALstringData* record);

// The fallback alone, for hosts without "PluginGetStringData": 1 and a record whose word 0 is a
// malloc block of n + 4 bytes (the n bytes, four zeros), word 1 n and word 2 the requested
// encoding; 0, the record untouched, when the host lacks "StringGetCString" or "LenB", the
// string is null, a needed conversion is missing or fails, or the block cannot be had.
int32_t GetStringDataWithoutService(REALstring string, uint32_t encoding, REALstringData* record);

// The address of a global method of the host language, by its declaration, through
// "REALLoadGlobalMethod"; null when the host lacks the service or the method.
void* REALLoadFrameworkMethod(const char* declaration);
