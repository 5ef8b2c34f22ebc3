// The objects behind Core Foundation references, for the files of this layer that make them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "macos/interfaces/CoreFoundation/CoreFoundation.h"
#include "macos/plist/PropertyListXML.h"

namespace macos {

enum CFTypeIDs : CFTypeID {
    kCFStringTypeID = 7,
    kCFDataTypeID,
    kCFNumberTypeID,
    kCFBooleanTypeID,
    kCFArrayTypeID,
    kCFDictionaryTypeID,
    kCFURLTypeID,
    kCFDateTypeID,
    kIOObjectTypeID,
};

struct CFObject {
    explicit CFObject(CFTypeID type) : typeID(type) {}
    virtual ~CFObject() = default;
    // One line for the ledger.
    virtual std::string Describe() const = 0;
    virtual bool Equals(const CFObject& other) const { return this == &other; }
    virtual CFHashCode Hash() const { return CFHashCode(reinterpret_cast<uintptr_t>(this)); }
    const CFTypeID typeID;
};

// Enters a new object in the ledger with one reference, and returns it.
template <typename T>
T* Adopt(T* object);
void AdoptObject(CFObject* object);
// Makes an object a constant: never freed, not counted as live.
void MakeImmortal(CFObject* object);
// The object behind a reference if it is alive (or a constant) and of the type; null, and a
// misuse recorded under the name of the call, otherwise.
const CFObject* Checked(CFTypeRef ref, CFTypeID type, const char* call);
void RecordMisuse(std::string what);

template <typename T>
T* Adopt(T* object) {
    AdoptObject(object);
    return object;
}

template <typename T>
const T* CheckedAs(CFTypeRef ref, CFTypeID type, const char* call) {
    return static_cast<const T*>(Checked(ref, type, call));
}

struct CFStringObject : CFObject {
    explicit CFStringObject(std::u16string text)
        : CFObject(kCFStringTypeID), units(std::move(text)) {}
    std::string Describe() const override;
    bool Equals(const CFObject& other) const override;
    CFHashCode Hash() const override;
    std::u16string units;
};

struct CFDataObject : CFObject {
    explicit CFDataObject(std::string data) : CFObject(kCFDataTypeID), bytes(std::move(data)) {}
    std::string Describe() const override;
    bool Equals(const CFObject& other) const override;
    std::string bytes;
};

struct CFNumberObject : CFObject {
    CFNumberObject(bool floating, long long i, double d)
        : CFObject(kCFNumberTypeID), isFloat(floating), integer(i), real(d) {}
    std::string Describe() const override;
    bool Equals(const CFObject& other) const override;
    bool isFloat;
    long long integer;
    double real;
};

struct CFBooleanObject : CFObject {
    explicit CFBooleanObject(bool v) : CFObject(kCFBooleanTypeID), value(v) {}
    std::string Describe() const override { return value ? "CFBoolean true" : "CFBoolean false"; }
    bool value;
};

struct CFArrayObject : CFObject {
    CFArrayObject() : CFObject(kCFArrayTypeID) {}
    ~CFArrayObject() override;
    std::string Describe() const override;
    std::vector<CFTypeRef> values;  // each holds a reference
};

struct CFDictionaryObject : CFObject {
    CFDictionaryObject(bool retains) : CFObject(kCFDictionaryTypeID), retainsEntries(retains) {}
    ~CFDictionaryObject() override;
    std::string Describe() const override;
    const void* Find(const void* key) const;
    void Set(const void* key, const void* value);
    bool retainsEntries;
    std::vector<std::pair<const void*, const void*>> entries;
};

// A new empty dictionary with the standard callbacks, one reference for the caller, for this
// layer's own objects: unlike CFDictionaryCreateMutable it is not written to the call log and
// never fails on request.
CFMutableDictionaryRef NewDictionary();

// A new object for a property-list value, one reference for the caller; a container holds the
// only reference to what it contains.
CFTypeRef CFObjectOfNode(const plist::Node& node);

// The UTF-16 units of UTF-8 text; false when the text is not valid UTF-8 (or, with
// replaceInvalid, U+FFFD for each byte of a bad piece).
bool UTF8ToUTF16(const std::string& text, std::u16string& units, bool replaceInvalid);
// UTF-8 of UTF-16 units; false at a lone surrogate (or, with replaceInvalid, U+FFFD for it).
bool UTF16ToUTF8(const std::u16string& units, std::string& text, bool replaceInvalid);

}  // namespace macos
