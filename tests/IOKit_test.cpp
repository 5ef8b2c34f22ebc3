// The I/O Kit registry calls as a fake that checks its caller: matching by class and superclass
// and by "IOPropertyMatch", registry order, parents, properties as Core Foundation objects, the
// failure switches of the model, the consumed matching dictionaries, the ledger of live registry
// objects and the misuse it records.
#include "macos/interfaces/IOKit/IOKit.h"

#include <gtest/gtest.h>

#include "macos/model/CallLog.h"
#include "macos/model/IORegistry.h"
#include "macos/model/Machine.h"

namespace {
using namespace macos;
using Lines = std::vector<std::string>;

// `classes` starts with the entry's own class, followed by its superclasses. An empty `parent`
// means the entry has none, otherwise it is the name of another entry. The two flags at the end
// start as false; the tests of failures set the switch they need on a model of their own.
IORegistryEntryModel Entry(std::string name, std::vector<std::string> classes,
                           std::vector<std::pair<std::string, plist::Node>> properties = {},
                           std::string parent = "") {
    return {std::move(name), std::move(classes), std::move(properties), std::move(parent), false, false};
}

// Three entries: a subclass of Base, a Base, and an Other whose parent is the Base.
Machine Sample() {
    // The order of the entries is the registry order that the searches below expect, and two tests
    // reach "other" as entries[2], so a new entry belongs at the end.
    Machine machine;
    machine.ioRegistry.entries = {
        Entry("sub", {"Sub", "Base", "IOService"},
              {{"primary", PropertyBoolean(true)}, {"label", PropertyString("one")}}),
        Entry("base", {"Base", "IOService"}, {{"primary", PropertyBoolean(false)}}),
        Entry("other", {"Other", "IOService"},
              {{"bytes", PropertyData(std::string("\x00\x01", 2))},
               {"count", PropertyInteger(-7)},
               {"nested", PropertyDictionary({{"inner", PropertyString("x")}})}},
              "base"),
    };
    return machine;
}

// Every test starts on a fresh sample and ends with the ledgers checked, so a forgotten release
// fails the test that made the object, even when its own checks pass.
class IOKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallMachine(Sample());
        // Taking the calls empties the log, so a test that compares it sees its own calls only.
        TakeCalls();
    }
    void TearDown() override {
        EXPECT_EQ(LiveIOObjects(), Lines{});
        // A test that provokes misuse has to take the records itself, or it fails here.
        EXPECT_EQ(TakeIOMisuses(), Lines{});
        EXPECT_EQ(LiveCFObjects(), Lines{}) << "matching dictionaries are consumed";
        EXPECT_EQ(TakeCFMisuses(), Lines{});
    }
    // The names of the entries a search yields, each given back.
    Lines Walk(CFDictionaryRef matching) {
        Lines names;
        io_iterator_t iterator = 0;
        // The search consumes `matching`, whatever it finds. Walk therefore does not release it,
        // and a dictionary can be walked only once.
        EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &iterator), KERN_SUCCESS);
        // The iterator answers 0 when no entry is left, which ends the loop.
        while (io_object_t entry = IOIteratorNext(iterator)) {
            // The entry just handed out is the newest live object, so it is last in the ledger.
            // Its text there is "entry sub", and dropping the six characters of "entry " leaves
            // the name. This has to happen before the release, which removes the line.
            names.push_back(LiveIOObjects().back().substr(6));
            IOObjectRelease(entry);
        }
        IOObjectRelease(iterator);
        return names;
    }
    // The caller gets the dictionary with one reference, which a search then consumes.
    CFMutableDictionaryRef WithPropertyMatch(const char* className, CFStringRef key, CFTypeRef value) {
        CFMutableDictionaryRef matching = IOServiceMatching(className);
        CFMutableDictionaryRef properties = CFDictionaryCreateMutable(
            kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFDictionarySetValue(properties, key, value);
        CFDictionarySetValue(matching, CFSTR("IOPropertyMatch"), properties);
        // The callbacks make `matching` retain what is put into it, so the reference from the
        // creation is given back here. Without this the inner dictionary would outlive the search
        // and show up in TearDown.
        CFRelease(properties);
        return matching;
    }
};

TEST_F(IOKitTest, SearchesMatchClassesAndSuperclassesInRegistryOrder) {
    struct Case {
        const char* className;
        Lines expected;
    };
    const Case cases[] = {
        {"Base", {"sub", "base"}}, {"Sub", {"sub"}}, {"IOService", {"sub", "base", "other"}},
        {"Other", {"other"}},      {"Nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // Each round makes a new matching dictionary, because the search before has used up its
        // own.
        EXPECT_EQ(Walk(IOServiceMatching(c.className)), c.expected);
    }
}

TEST_F(IOKitTest, PropertyMatch) {
    // This string is another object than the one made from the entry's property, so a match proves
    // that values are compared and not pointers.
    CFStringRef one = CFStringFromText("one");
    struct Case {
        const char* name;
        CFMutableDictionaryRef matching;
        Lines expected;
    };
    // All the dictionaries are made here, before the first search, and each is used up by its own
    // Walk. An entry must fit both the class and the property: "sub" has primary true, but a
    // search for Other does not find it.
    const Case cases[] = {
        {"true", WithPropertyMatch("Base", CFSTR("primary"), kCFBooleanTrue), {"sub"}},
        {"false", WithPropertyMatch("Base", CFSTR("primary"), kCFBooleanFalse), {"base"}},
        {"a string, by value", WithPropertyMatch("IOService", CFSTR("label"), one), {"sub"}},
        {"a property no entry has", WithPropertyMatch("IOService", CFSTR("absent"), kCFBooleanTrue), {}},
        {"the class still counts", WithPropertyMatch("Other", CFSTR("primary"), kCFBooleanTrue), {}},
    };
    // The dictionary made with `one` holds a reference of its own, so this one can go before the
    // searches run.
    CFRelease(one);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(c.matching), c.expected);
    }
}

TEST_F(IOKitTest, SingleServiceIsTheFirstMatch) {
    // Both "sub" and "base" are of class Base. The first in registry order is returned, although
    // for "sub" Base is only a superclass.
    io_service_t service = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Base"));
    ASSERT_NE(service, 0u);
    // Only the entry is alive: this call leaves no iterator for the caller to release.
    EXPECT_EQ(LiveIOObjects(), Lines{"entry sub"});
    IOObjectRelease(service);
    EXPECT_EQ(IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Nothing")), 0u);
    // The search that found nothing returned 0, so no release follows it.
    EXPECT_EQ(TakeCalls(), (Lines{"IOServiceMatching(Base)", "IOServiceGetMatchingService(Base) -> sub",
                                  "IOObjectRelease(entry sub)", "IOServiceMatching(Nothing)",
                                  "IOServiceGetMatchingService(Nothing) -> 0"}));
}

TEST_F(IOKitTest, ParentsInTheServicePlane) {
    io_service_t other = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Other"));
    // The first match for Base is the entry "sub", which has no parent. That makes it the entry
    // for the lookup that must fail below.
    io_service_t base = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Base"));
    io_registry_entry_t parent = 0;
    ASSERT_EQ(IORegistryEntryGetParentEntry(other, kIOServicePlane, &parent), KERN_SUCCESS);
    // The parent is a new live object beside the two services and stands last, in the order they
    // were handed out. The caller has to release it.
    EXPECT_EQ(LiveIOObjects(), (Lines{"entry other", "entry sub", "entry base"}));
    // The 77 is a mark: a failed lookup must leave the output as it was, so it is still there
    // after both failures.
    io_registry_entry_t untouched = 77;
    EXPECT_EQ(IORegistryEntryGetParentEntry(base, kIOServicePlane, &untouched), kIOReturnNoDevice);
    // This entry does have a parent, but only in the service plane; in another plane the lookup
    // fails.
    EXPECT_EQ(IORegistryEntryGetParentEntry(other, "IODeviceTree", &untouched), kIOReturnNoDevice);
    EXPECT_EQ(untouched, 77u);
    IOObjectRelease(parent);
    IOObjectRelease(base);
    IOObjectRelease(other);

    Machine failing = Sample();
    // Index 2 is "other". Its parent is still named in the model, so only the switch can make the
    // lookup fail.
    failing.ioRegistry.entries[2].parentLookupFails = true;
    InstallMachine(failing);
    other = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Other"));
    EXPECT_EQ(IORegistryEntryGetParentEntry(other, kIOServicePlane, &untouched), kIOReturnNoDevice);
    EXPECT_EQ(untouched, 77u);
    IOObjectRelease(other);
}

TEST_F(IOKitTest, PropertiesAreNewObjectsForTheCaller) {
    io_service_t other = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Other"));
    struct Case {
        const char* key;
        const char* described;  // null: no such property
    };
    const Case cases[] = {
        {"bytes", "CFData 2 bytes"}, {"count", "CFNumber -7"}, {"nested", "CFDictionary 1 entries"},
        {"absent", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Strings made by CFSTR do not count in the ledger: none is released here, yet TearDown
        // expects it to be empty.
        CFTypeRef value = IORegistryEntryCreateCFProperty(other, CFSTR(c.key), kCFAllocatorDefault, 0);
        if (!c.described) {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        ASSERT_NE(value, nullptr);
        // A count of one means that the caller holds the only reference, so the single release
        // below destroys the value.
        EXPECT_EQ(CFGetRetainCount(value), 1);
        // front() is the property only while no other Core Foundation object is alive, which is
        // why each value is released before the next round.
        EXPECT_EQ(LiveCFObjects().front(), c.described);
        CFRelease(value);
    }
    CFMutableDictionaryRef all = nullptr;
    ASSERT_EQ(IORegistryEntryCreateCFProperties(other, &all, kCFAllocatorDefault, 0), KERN_SUCCESS);
    EXPECT_EQ(CFDictionaryGetCount(all), 3);
    // A value got from a dictionary is borrowed. `nested` and the string in it belong to `all` and
    // go with it, so only `all` is released, and after the last use of both.
    auto nested = static_cast<CFDictionaryRef>(CFDictionaryGetValue(all, CFSTR("nested")));
    EXPECT_EQ(CFStringText(static_cast<CFStringRef>(CFDictionaryGetValue(nested, CFSTR("inner")))), "x");
    CFRelease(all);
    IOObjectRelease(other);

    Machine failing = Sample();
    // The entry is still found by a search; only reading its properties fails.
    failing.ioRegistry.entries[2].propertiesFail = true;
    InstallMachine(failing);
    other = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Other"));
    CFMutableDictionaryRef untouched = nullptr;
    EXPECT_EQ(IORegistryEntryCreateCFProperties(other, &untouched, kCFAllocatorDefault, 0), kIOReturnError);
    EXPECT_EQ(untouched, nullptr);
    IOObjectRelease(other);
}

TEST_F(IOKitTest, FailureSwitches) {
    // Both failures are set in one model, since each is read by a different call.
    Machine failing = Sample();
    failing.ioRegistry.masterPortResult = KERN_FAILURE;
    failing.ioRegistry.matchingServicesResult = kIOReturnNoDevice;
    InstallMachine(failing);
    // 9 here and 5 for the iterator below are marks that show whether a failed call wrote to its
    // output.
    mach_port_t port = 9;
    EXPECT_EQ(IOMasterPort(MACH_PORT_NULL, &port), KERN_FAILURE);
    EXPECT_EQ(port, 9u);
    io_iterator_t iterator = 5;
    // The matching dictionary is consumed by a failed search too. It is not released here, and
    // TearDown would report it if it were still alive.
    EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("Base"), &iterator),
              kIOReturnNoDevice);
    EXPECT_EQ(iterator, 5u);

    InstallMachine(Sample());
    ASSERT_EQ(IOMasterPort(MACH_PORT_NULL, &port), KERN_SUCCESS);
    EXPECT_EQ(Walk(IOServiceMatching("Sub")), Lines{"sub"}) << "the master port serves the search";
}

TEST_F(IOKitTest, AWalkKeepsTheMachineItStartedOn) {
    io_iterator_t iterator = 0;
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOService"), &iterator),
              KERN_SUCCESS);
    io_object_t first = IOIteratorNext(iterator);
    // The new machine has no entries, so the second entry can come only from the machine on which
    // the search began.
    InstallMachine(Machine{});
    io_object_t second = IOIteratorNext(iterator);
    // The first entry is still alive as well and keeps its name. The iterator is released below
    // with "other" not yet handed out, so a walk may be left early.
    EXPECT_EQ(LiveIOObjects(), (Lines{"iterator IOService", "entry sub", "entry base"}));
    IOObjectRelease(second);
    IOObjectRelease(first);
    IOObjectRelease(iterator);
}

TEST_F(IOKitTest, MisuseIsRecordedNotCrashed) {
    io_service_t service = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Sub"));
    // The service is alive but is an entry, not an iterator. The call answers 0, the same as at
    // the end of a walk, so only the record tells the two apart.
    EXPECT_EQ(IOIteratorNext(service), 0u);
    EXPECT_EQ(IOObjectRelease(service), KERN_SUCCESS);
    // The first release took the last reference, so the handle is dead from here on, both for this
    // call and for the parent lookup.
    EXPECT_EQ(IOObjectRelease(service), kIOReturnBadArgument);
    EXPECT_EQ(IOObjectRelease(0), kIOReturnBadArgument);
    io_registry_entry_t parent = 0;
    EXPECT_EQ(IORegistryEntryGetParentEntry(service, kIOServicePlane, &parent), kIOReturnBadArgument);
    io_iterator_t iterator = 0;
    // Even a search refused for its port consumes its dictionary, so nothing is left to release.
    EXPECT_EQ(IOServiceGetMatchingServices(0x1234, IOServiceMatching("Sub"), &iterator), kIOReturnBadArgument);
    // One record for each of the five wrong calls, in the order made; the first, proper release
    // adds none. Taking them empties the list, which lets the check in TearDown pass.
    EXPECT_EQ(TakeIOMisuses(), (Lines{"IOIteratorNext of an object that is not a live iterator",
                                      "IOObjectRelease of an object not alive", "IOObjectRelease of 0",
                                      "IORegistryEntryGetParentEntry of an object that is not a live entry",
                                      "IOServiceGetMatchingServices with a port that is no master port"}));
}

}  // namespace
