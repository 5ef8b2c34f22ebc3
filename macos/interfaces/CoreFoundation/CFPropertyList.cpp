// XML property lists as Core Foundation objects: the pure parser of PropertyListXML.h reads the
// document, and its tree becomes objects here, each container holding the only reference to what
// it contains, so releasing the top object gives back the whole list.
#include <string_view>
#include <vector>

#include "macos/interfaces/CoreFoundation/CFObjects.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"
#include "macos/plist/PropertyListXML.h"

namespace macos {
namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years, where plain division would round toward zero: year -1 gives
    // era -1 and year 399 of that era.
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long yearOfEra = year - era * 400;
    // Days since 1 March, with March as month 0. For 2001-01-01 the year is now 2000 and the month
    // 10, so this is (1530 + 2) / 5 + 0 = 306.
    long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, or 146097 days. 2001-01-01 lies in era 5 on day 306: 730485 + 306 -
    // 719468 = 11323, the reference day used below.
    return era * 146097 + dayOfEra - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ", which the parser has checked, in seconds from the reference date.
CFAbsoluteTime AbsoluteTime(std::string_view text) {
    // The fields are read at fixed places, so text of another length gives 0 rather than a read
    // past its end.
    if (text.size() != 20) return 0;
    auto number = [&](size_t at, size_t count) {
        int value = 0;
        for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    constexpr long long kReferenceDay = 11323;  // 2001-01-01
    long long days = DaysFromCivil(number(0, 4), number(5, 2), number(8, 2)) - kReferenceDay;
    // Every day counts as 86400 seconds. Moments before the reference date are negative:
    // 2000-12-31T23:59:59Z is -86400 + 86399 = -1.
    return double(days * 86400 + number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2));
}

// All or nothing: one entry that cannot be made frees the whole dictionary and gives null.
CFTypeRef DictionaryOf(const plist::Node& node) {
    CFMutableDictionaryRef dictionary = NewDictionary();
    for (const auto& [key, value] : node.entries()) {
        CFStringRef keyObject = CFStringFromText(key);
        CFTypeRef valueObject = keyObject ? CFObjectOfNode(value) : nullptr;
        // Set takes its own references, so the releases below leave the dictionary as the only
        // holder. If a key repeats, the later value replaces the earlier one.
        if (valueObject) CFDictionarySetValue(dictionary, keyObject, valueObject);
        if (keyObject) CFRelease(keyObject);
        if (!valueObject) {
            // Also frees the entries stored so far, since the dictionary holds their only
            // references.
            CFRelease(dictionary);
            return nullptr;
        }
        CFRelease(valueObject);
    }
    return dictionary;
}

CFTypeRef ArrayOf(const plist::Node& node) {
    std::vector<const void*> values;
    CFTypeRef array = nullptr;
    bool complete = true;
    for (const auto& item : node.items()) {
        CFTypeRef value = CFObjectOfNode(item);
        if (!value) {
            complete = false;
            break;
        }
        values.push_back(value);
    }
    if (complete)
        array = CFArrayCreate(kCFAllocatorDefault, values.data(), CFIndex(values.size()), nullptr);
    // Runs on success and failure alike. After success each counted value goes from 2 references
    // back to the array's 1; after a failure this frees the values gathered so far.
    for (const void* value : values) CFRelease(value);
    return array;
}

}  // namespace

// Recurses through DictionaryOf and ArrayOf, so the depth of the calls follows the nesting of the
// list. A null from any level makes the containers above it null too.
CFTypeRef CFObjectOfNode(const plist::Node& node) {
    using Kind = plist::Node::Kind;
    switch (node.kind()) {
        case Kind::Dict:
            return DictionaryOf(node);
        case Kind::Array:
            return ArrayOf(node);
        case Kind::String:
            return CFStringFromText(std::string(node.text()));
        case Kind::Integer: {
            SInt64 value = node.integer();
            return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
        }
        case Kind::Real: {
            double value = node.real();
            return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
        }
        case Kind::Boolean:
            // Retaining a constant changes no count, but it keeps one rule for all kinds: the
            // caller owns a reference and releases it.
            return CFRetain(node.boolean() ? kCFBooleanTrue : kCFBooleanFalse);
        case Kind::Data:
            return CFDataCreate(kCFAllocatorDefault,
                                reinterpret_cast<const UInt8*>(node.bytes().data()),
                                CFIndex(node.bytes().size()));
        case Kind::Date:
            return CFDateCreate(kCFAllocatorDefault, AbsoluteTime(node.text()));
    }
    return nullptr;
}

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags,
                                                  CFStringRef* errorString) {
    // Cleared before anything can return, so the caller may test it after any outcome.
    if (errorString) *errorString = nullptr;
    auto data = CheckedAs<CFDataObject>(xmlData, kCFDataTypeID, "CFPropertyListCreateFromXMLData");
    RecordCall(data ? "CFPropertyListCreateFromXMLData()"
                    : "CFPropertyListCreateFromXMLData(null)");
    // Asked before the null test, so the request is consulted even when the data reference is bad.
    bool failing = FailsOnRequest("CFPropertyListCreateFromXMLData");
    if (!data) return nullptr;
    if (failing) {
        // The error string comes with one reference, which the caller must release.
        if (errorString) *errorString = CFStringFromText("no memory for the property list");
        return nullptr;
    }
    auto tree = plist::ParseXMLPropertyList(std::string_view(data->bytes));
    // A parse that fails and a tree that cannot be turned into objects both end as null, and the
    // caller sees the same message for either.
    CFPropertyListRef list = tree ? CFObjectOfNode(*tree) : nullptr;
    if (!list && errorString)
        *errorString = CFStringFromText("the data is not a valid XML property list");
    return list;
}

}  // namespace macos
