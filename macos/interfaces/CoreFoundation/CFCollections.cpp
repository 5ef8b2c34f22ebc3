// Arrays and dictionaries hold a reference to what they store and give it back when freed.
#include "macos/interfaces/CoreFoundation/CFObjects.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

// CFRelease deletes an object with the lock free, so these releases can lock again. A value whose
// last reference was this one is freed in turn, which unwinds nested containers.
CFArrayObject::~CFArrayObject() {
    for (CFTypeRef value : values) CFRelease(value);
}

std::string CFArrayObject::Describe() const {
    return "CFArray " + std::to_string(values.size()) + " values";
}

CFDictionaryObject::~CFDictionaryObject() {
    // Without the standard callbacks, keys and values may be any pointers, so they must not reach
    // CFRelease.
    if (!retainsEntries) return;
    for (auto& [key, value] : entries) {
        CFRelease(key);
        CFRelease(value);
    }
}

std::string CFDictionaryObject::Describe() const {
    return "CFDictionary " + std::to_string(entries.size()) + " entries";
}

// Scans the entries in order. A retaining dictionary compares by content, so two separate strings
// with equal text match; the other kind compares addresses. The value comes back without a new
// reference, and a missing key gives null.
const void* CFDictionaryObject::Find(const void* key) const {
    for (const auto& [k, v] : entries)
        if (retainsEntries ? CFEqual(k, key) : k == key) return v;
    return nullptr;
}

void CFDictionaryObject::Set(const void* key, const void* value) {
    // The new pair is retained before the old one is released. If the dictionary holds the last
    // reference to a value and the same value is set again, its count goes 1, 2, 1; the other
    // order would free it.
    if (retainsEntries) {
        CFRetain(key);
        CFRetain(value);
    }
    for (auto& entry : entries)
        if (retainsEntries ? CFEqual(entry.first, key) : entry.first == key) {
            if (retainsEntries) {
                // The old key goes too, because the entry takes the caller's key object even
                // though the two are equal.
                CFRelease(entry.first);
                CFRelease(entry.second);
            }
            entry = {key, value};
            return;
        }
    entries.emplace_back(key, value);
}

CFTypeID CFArrayGetTypeID() { return kCFArrayTypeID; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count, const void*) {
    // A null buffer is accepted when the count is 0, which makes an empty array.
    if (count < 0 || (count > 0 && !values)) {
        RecordMisuse("CFArrayCreate with a bad buffer");
        return nullptr;
    }
    auto array = new CFArrayObject();
    // The array takes a reference of its own to each value; the caller keeps, and must still
    // release, its own. The last parameter is ignored, so the array retains whatever callbacks are
    // passed.
    for (CFIndex i = 0; i < count; ++i) array->values.push_back(CFRetain(values[i]));
    return Adopt(array);
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    auto object = CheckedAs<CFArrayObject>(array, kCFArrayTypeID, "CFArrayGetCount");
    return object ? CFIndex(object->values.size()) : 0;
}

// The value is lent, not given: it stays valid while the array holds it, and a caller who needs it
// longer must retain it.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    auto object = CheckedAs<CFArrayObject>(array, kCFArrayTypeID, "CFArrayGetValueAtIndex");
    if (!object) return nullptr;
    if (index < 0 || index >= CFIndex(object->values.size())) {
        RecordMisuse("CFArrayGetValueAtIndex out of range");
        return nullptr;
    }
    return object->values[size_t(index)];
}

CFTypeID CFDictionaryGetTypeID() { return kCFDictionaryTypeID; }

CFMutableDictionaryRef NewDictionary() { return Adopt(new CFDictionaryObject(true)); }

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    RecordCall("CFDictionaryCreateMutable()");
    // The call is already logged at this point, so one that fails on request still shows in the
    // log.
    if (FailsOnRequest("CFDictionaryCreateMutable")) return nullptr;
    // Two forms are supported: both standard tables, which retain and compare by content, or two
    // nulls, which store bare pointers. One standard table with one null is refused as well.
    bool retains = keyCallBacks == &kCFTypeDictionaryKeyCallBacks &&
                   valueCallBacks == &kCFTypeDictionaryValueCallBacks;
    if (!retains && (keyCallBacks || valueCallBacks)) {
        RecordMisuse("CFDictionaryCreateMutable with callbacks other than the standard ones");
        return nullptr;
    }
    return Adopt(new CFDictionaryObject(retains));
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    // The check yields a const object, so it serves as a test here and the change goes through the
    // caller's mutable reference.
    if (!CheckedAs<CFDictionaryObject>(dictionary, kCFDictionaryTypeID, "CFDictionarySetValue"))
        return;
    dictionary->Set(key, value);
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    auto object =
        CheckedAs<CFDictionaryObject>(dictionary, kCFDictionaryTypeID, "CFDictionaryGetValue");
    return object ? object->Find(key) : nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    auto object =
        CheckedAs<CFDictionaryObject>(dictionary, kCFDictionaryTypeID, "CFDictionaryGetCount");
    return object ? CFIndex(object->entries.size()) : 0;
}

}  // namespace macos
