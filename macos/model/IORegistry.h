// The I/O Kit registry of the machine model: entries with their class chain, their properties as
// plain values (turned into Core Foundation objects when a caller reads them), a parent in the
// "IOService" plane, and the failures a caller must survive.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macos/types/MachTypes.h"
#include "macos/model/Origin.h"
#include "macos/plist/PropertyListXML.h"

namespace macos {

struct IORegistryEntryModel {
    // Unique in the registry; the call log and the ledger name the entry by it.
    std::string name;
    // Its class first, then each superclass: a search for any of them finds the entry.
    std::vector<std::string> classes;
    // Its properties, by key, in the order IORegistryEntryCreateCFProperties stores them.
    std::vector<std::pair<std::string, plist::Node>> properties;
    // The name of its parent in the "IOService" plane; empty: it has none.
    std::string parent;
    // IORegistryEntryGetParentEntry fails on this entry, whatever its parent.
    bool parentLookupFails = false;
    // IORegistryEntryCreateCFProperties fails on this entry.
    bool propertiesFail = false;
    // Where each property came from, by its index in properties; shorter than properties where
    // the source gives none for the rest. And where the entry itself stands.
    std::vector<Origin> propertyOrigins{};
    Origin origin{};
};

// Where the entry's property at this index came from; NotGiven where no record says.
Origin PropertyOrigin(const IORegistryEntryModel& entry, size_t index);
// Records where the property at this index came from.
void SetPropertyOrigin(IORegistryEntryModel& entry, size_t index, Origin origin);
// The entry's first property of this key (a caller reading the registry sees that one), or null
// where it has none.
const plist::Node* FindProperty(const IORegistryEntryModel& entry, std::string_view key);
// Adds the property after the others, with where it came from; an origin NotGiven records
// nothing, so a source that gives none spends nothing on origins.
void AddProperty(IORegistryEntryModel& entry, std::string key, plist::Node value, Origin origin);

struct IORegistryModel {
    // In registry order, the order every search yields its entries in.
    std::vector<IORegistryEntryModel> entries;
    // What IOMasterPort answers; KERN_SUCCESS gives the master port.
    kern_return_t masterPortResult = KERN_SUCCESS;
    // What IOServiceGetMatchingServices answers; anything else than KERN_SUCCESS writes no
    // iterator.
    kern_return_t matchingServicesResult = KERN_SUCCESS;
    // IORegistryEntryCreateCFProperties answers success on every entry but writes no dictionary
    // (null), as a caller must survive.
    bool propertiesWithoutDictionary = false;
};

// Property values, for describing an entry.
plist::Node PropertyString(std::string text);
plist::Node PropertyData(std::string bytes);
plist::Node PropertyBoolean(bool value);
plist::Node PropertyInteger(int64_t value);
plist::Node PropertyDictionary(std::vector<std::pair<std::string, plist::Node>> entries);
plist::Node PropertyArray(std::vector<plist::Node> items);
plist::Node PropertyReal(double value);
plist::Node PropertyDate(std::string text);  // "YYYY-MM-DDTHH:MM:SSZ"

}  // namespace macos
