// Core Foundation, as much of it as the plugin uses: reference-counted objects (strings, data,
// numbers, booleans, arrays, dictionaries), each kept in a ledger of live objects so a test can
// check that every object the plugin obtained was given back. Misuse that would crash the real
// system (releasing null, or an object no longer alive) is recorded instead, and a test fails on
// it. Of these calls only those that can fail on request (see kCallsThatCanFail in Machine.h) are
// written to the call log.
#pragma once
#include <string>
#include <vector>

#include "macos/types/MacTypes.h"

namespace macos {

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;
typedef UInt32 CFStringEncoding;
typedef UInt16 UniChar;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return {location, length}; }

struct CFAllocatorObject;
struct CFStringObject;
struct CFDataObject;
struct CFNumberObject;
struct CFBooleanObject;
struct CFArrayObject;
struct CFDictionaryObject;
typedef const CFAllocatorObject* CFAllocatorRef;
typedef const CFStringObject* CFStringRef;
typedef const CFDataObject* CFDataRef;
typedef const CFNumberObject* CFNumberRef;
typedef const CFBooleanObject* CFBooleanRef;
typedef const CFArrayObject* CFArrayRef;
typedef const CFDictionaryObject* CFDictionaryRef;
typedef CFDictionaryObject* CFMutableDictionaryRef;
typedef CFTypeRef CFPropertyListRef;

// Allocators are accepted and ignored: every object comes from the one ledger.
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorSystemDefault;

constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

// Objects.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef object);

// Strings, held as UTF-16 units.
CFTypeID CFStringGetTypeID();
// A string from zero-terminated text in UTF-8 or ASCII; null when the bytes are not valid in it.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* characters,
                                         CFIndex count);
CFIndex CFStringGetLength(CFStringRef string);  // in UTF-16 units
// Writes the text and a zero byte into the buffer; false, writing nothing, when they do not fit
// in bufferSize bytes or the text cannot be written in the encoding (UTF-8 or ASCII).
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// A constant string for the text: never freed, never counted as live.
CFStringRef CFSTR(const char* text);

// Data.
CFTypeID CFDataGetTypeID();
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
// Copies the bytes of the range; a range outside the data is misuse and copies nothing.
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);

// Numbers.
typedef CFIndex CFNumberType;
constexpr CFNumberType kCFNumberSInt8Type = 1;
constexpr CFNumberType kCFNumberSInt16Type = 2;
constexpr CFNumberType kCFNumberSInt32Type = 3;
constexpr CFNumberType kCFNumberSInt64Type = 4;
constexpr CFNumberType kCFNumberFloat64Type = 6;
constexpr CFNumberType kCFNumberDoubleType = 13;
CFTypeID CFNumberGetTypeID();
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
// Writes the number in the type; true when it was exact.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

// Booleans: two constants.
CFTypeID CFBooleanGetTypeID();
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);

// Arrays, holding a reference to each value.
CFTypeID CFArrayGetTypeID();
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                         const void* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

// Dictionaries. With the standard callbacks keys and values are retained while stored and
// compared with CFEqual; without them they are stored as they are and compared by address.
typedef const void* (*CFRetainCallBack)(CFAllocatorRef, const void*);
typedef void (*CFReleaseCallBack)(CFAllocatorRef, const void*);
typedef Boolean (*CFEqualCallBack)(const void*, const void*);
typedef CFHashCode (*CFHashCallBack)(const void*);
struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFRetainCallBack retain;
    CFReleaseCallBack release;
    const void* copyDescription;
    CFEqualCallBack equal;
    CFHashCallBack hash;
};
struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFRetainCallBack retain;
    CFReleaseCallBack release;
    const void* copyDescription;
    CFEqualCallBack equal;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
CFTypeID CFDictionaryGetTypeID();
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);

// URLs of files, file reads, dates and XML property lists. Files are read below the machine's
// file-system root; the read is a service query and is written to the call log.
struct CFURLObject;
struct CFDateObject;
typedef const CFURLObject* CFURLRef;
typedef const CFDateObject* CFDateRef;
typedef CFIndex CFURLPathStyle;
typedef double CFAbsoluteTime;  // seconds since 2001-01-01 00:00:00 GMT
constexpr CFURLPathStyle kCFURLPOSIXPathStyle = 0;
constexpr SInt32 kCFURLUnknownError = -10;
constexpr SInt32 kCFURLResourceNotFoundError = -12;
constexpr CFOptionFlags kCFPropertyListImmutable = 0;
CFTypeID CFURLGetTypeID();
// A URL for a POSIX path (the only style offered); null for a null or empty path.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
// The path of a file URL; a new string for the caller.
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
// Reads the whole file into a new data object for the caller. The path must be absolute and
// must not climb out of the root with "..". No properties are offered: a properties pointer is
// set to null. On failure false, *resourceData untouched and *errorCode set when asked for.
Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef allocator, CFURLRef url,
                                                 CFDataRef* resourceData,
                                                 CFDictionaryRef* properties,
                                                 CFArrayRef desiredProperties, SInt32* errorCode);
CFTypeID CFDateGetTypeID();
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);
// The property list of an XML document: dictionaries (standard callbacks), arrays, strings,
// numbers (64-bit integers or doubles), the two booleans, data and dates, one reference for the
// caller. Null for anything malformed, with a new error string for the caller in *errorString
// when asked for. Every mutability option gives the same objects.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString);

// The ledger: a line for each object alive (constants not counted), oldest first, such as
// CFString "abc" or CFData 6 bytes; and a line for each misuse since the last TakeCFMisuses.
std::vector<std::string> LiveCFObjects();
std::vector<std::string> TakeCFMisuses();

// Text of a string as UTF-8 (lone surrogates become U+FFFD); for the services and for tests.
std::string CFStringText(CFStringRef string);
// A new string from UTF-8 text; invalid bytes become U+FFFD. One reference for the caller.
CFStringRef CFStringFromText(const std::string& text);

}  // namespace macos
