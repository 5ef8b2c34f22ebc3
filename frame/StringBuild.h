// Every host string the plugin hands to the host is made here.
#pragma once
#include <cstdint>

#include "frame/HostRecords.h"
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"

// Text encoding identifiers shared by the host and the system.
constexpr uint32_t kREALEncodingMacRoman = 0;
constexpr uint32_t kREALEncodingUTF16 = 0x0100;
constexpr uint32_t kREALEncodingASCII = 0x0600;
constexpr uint32_t kREALEncodingUTF8 = 0x08000100;
constexpr uint32_t kREALEncodingUTF32 = 0x0C000100;
constexpr uint32_t kREALEncodingNone = 0xFFFF;  // raw bytes

// A new host string of count bytes (1 to 2,147,483,646) in the encoding, one reference for the
// caller; UTF-16 and UTF-32 input (in the machine's byte order) comes back as UTF-8. Null for
// null data, a count out of range, or when the host cannot build or convert it.
REALstring REALBuildUnicodeString(const void* data, int64_t count, uint32_t encoding);

// A new UTF-8 host string of a Core Foundation string, which is not released; null for a null or
// empty string, or when the text cannot be converted.
REALstring CFString2RBString(macos::CFStringRef string);
