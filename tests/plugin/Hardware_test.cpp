// The hardware identifiers through the built plugin on described registries: the platform
// expert's properties and their kinds, the primary Ethernet search (last address wins, null when
// no parent gave one), the formatted address, the disk-serial search, the calls each makes in
// their release order, and that every registry and Core Foundation object is given back.
#include <gtest/gtest.h>

#include "macos/model/IORegistry.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/Registries.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;
using macos::IORegistryEntryModel;
using macos::plist::Node;

// Raw, Ascii and UTF8 build expected answers that pair the bytes with an encoding number. In the
// cases below, the raw address carries 0xFFFF, the model and the formatted address 0x0600, and the
// UUID and both serial numbers 0x08000100.
host::Value Raw(const std::string& bytes) { return host::StringValue{bytes, 0xFFFF}; }
host::Value Ascii(const std::string& text) { return host::StringValue{text, 0x0600}; }
host::Value UTF8(const std::string& text) { return host::StringValue{text, 0x08000100}; }
// A null string is a different alternative of host::Value from a StringValue without bytes, so a
// case that expects kNull fails when the plugin answers with an empty string.
const host::Value kNull = host::NullString{};

// The length of 6 must be given. Without it the string would end at the first zero byte: kAddressA
// would be empty and kAddressB would keep just its first two bytes.
const std::string kAddressA("\x00\x1F\xA0\x0C\x9E\xD7", 6);
const std::string kAddressB("\x02\xFC\x00\x00\x00\x01", 6);

class HardwareTest : public PluginTest {};

// The UUID and serial number are read as string properties and converted to UTF-8. The model is
// read as data, and its last byte is cut off whatever it holds: the 12 bytes of "PowerMac7,3" and
// its NUL give 11 characters, while "iMac" without a NUL gives "iMa". One byte or none leaves
// nothing, which is null. A property of the wrong type is null too, whether the UUID is data or
// the model is a string.
TEST_F(HardwareTest, PlatformExpertProperties) {
    struct Case {
        const char* name;
        // An empty list describes a machine without a platform expert device. The last case writes
        // its entry out by hand because it needs a chain of class names in which
        // IOPlatformExpertDevice is the parent of the entry's own class; the search has to match
        // subclasses too.
        std::vector<IORegistryEntryModel> registry;
        const char* call;
        host::Value expected;
    };
    // The "no such property" case uses this UUID as its one property, so the device is found there
    // and the null comes from the missing serial number, not from a failed search.
    const auto uuid = macos::PropertyString("00000000-0000-1000-8000-001FA00C9ED7");
    const Case cases[] = {
        {"UUID", {PlatformExpert({{"IOPlatformUUID", uuid}})}, "MacUUID",
         UTF8("00000000-0000-1000-8000-001FA00C9ED7")},
        {"serial number in UTF-8", {PlatformExpert({{"IOPlatformSerialNumber", macos::PropertyString("W8\xC3\xA9")}})},
         "MacSerialNumber", UTF8("W8\xC3\xA9")},
        {"no such property", {PlatformExpert({{"IOPlatformUUID", uuid}})}, "MacSerialNumber", kNull},
        {"no platform expert device", {}, "MacUUID", kNull},
        {"an empty UUID is null", {PlatformExpert({{"IOPlatformUUID", macos::PropertyString("")}})}, "MacUUID",
         kNull},
        {"a UUID that is data, not a string", {PlatformExpert({{"IOPlatformUUID", macos::PropertyData("abc")}})},
         "MacUUID", kNull},
        {"model: 11-byte name and its NUL", {PlatformExpert({{"model", macos::PropertyData(std::string("PowerMac7,3\0", 12))}})},
         "MacModel", Ascii("PowerMac7,3")},
        {"model: the last byte is dropped unread", {PlatformExpert({{"model", macos::PropertyData("iMac")}})},
         "MacModel", Ascii("iMa")},
        {"model of one byte", {PlatformExpert({{"model", macos::PropertyData(std::string(1, '\0'))}})}, "MacModel",
         kNull},
        {"model of no bytes", {PlatformExpert({{"model", macos::PropertyData("")}})}, "MacModel", kNull},
        {"model that is a string, not data", {PlatformExpert({{"model", macos::PropertyString("iMac4,1")}})},
         "MacModel", kNull},
        {"a subclass of the platform expert device",
         {{"platform", {"AppleMacRISC4PE", "IOPlatformExpertDevice", "IOService"},
           {{"model", macos::PropertyData(std::string("PowerMac11,2\0", 13))}}, "", false, false}},
         "MacModel", Ascii("PowerMac11,2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its own machine, so no answer can rest on the registry of the case
        // before it.
        Load(WithRegistry(c.registry));
        EXPECT_EQ(Eval(c.call), c.expected);
    }
}

// IORegistryEntryCreateCFProperty returns an object that the caller owns, independent of the entry
// it was read from. The entry can therefore be released at once, and the string is converted
// afterwards. Releasing it before the type and content are looked at means that every outcome of
// that look, null or not, leaves no entry held.
TEST_F(HardwareTest, PlatformExpertIsGivenBackBeforeItsPropertyIsExamined) {
    Load(WithRegistry({PlatformExpert({{"IOPlatformUUID", macos::PropertyString("ABC")}})}));
    EXPECT_EQ(Eval("MacUUID"), UTF8("ABC"));
    // The expected lists are compared whole and in order, so an added, dropped or moved call fails
    // the test. They name IOObjectRelease but no CFRelease, so what they fix is the release order
    // of registry objects.
    EXPECT_EQ(OSCalls(), (Calls{"IOServiceMatching(IOPlatformExpertDevice)",
                                "IOServiceGetMatchingService(IOPlatformExpertDevice) -> platform",
                                "IORegistryEntryCreateCFProperty(platform, IOPlatformUUID) -> CFString \"ABC\"",
                                "IOObjectRelease(entry platform)", "CFStringGetCString(3 units, 600)"}));
    Load(WithRegistry({}));
    EXPECT_EQ(Eval("MacModel"), kNull);
    // A zero entry ends the lookup. No property is asked for, and IOObjectRelease does not appear
    // because there is no entry to give back.
    EXPECT_EQ(OSCalls(), (Calls{"IOServiceMatching(IOPlatformExpertDevice)",
                                "IOServiceGetMatchingService(IOPlatformExpertDevice) -> 0"}));
}

// Each machine is asked for both forms of the address. The address is read from the parent of the
// interface, and it counts when it is data of at least six bytes. The search goes on after a hit,
// so a later good address replaces an earlier one, while a later failure or short value leaves it
// alone: A then B gives B, but A then two bytes gives A.
TEST_F(HardwareTest, EthernetAddress) {
    struct Case {
        const char* name;
        macos::Machine machine;
        host::Value raw;
        // The formatted answer is 17 characters: two upper-case hex digits for each of the six
        // bytes, with colons between them. It is null exactly where the raw one is.
        host::Value formatted;
    };
    // The optional is there because std::nullopt describes a parent without an address property. A
    // plain literal passed in ends at its first zero byte, so an address that contains one has to
    // come as a std::string of known length, like kAddressA or std::string(6, '\0').
    auto data = [](const std::string& bytes) { return std::optional<Node>(macos::PropertyData(bytes)); };
    // Both failing machines still hold an interface with a good address. A null answer then proves
    // that the failed call was heeded, not that there was nothing to find.
    auto failingSearch = WithRegistry(Interface("en0", data(kAddressA)));
    failingSearch.ioRegistry.matchingServicesResult = macos::KERN_FAILURE;
    auto failingMasterPort = WithRegistry(Interface("en0", data(kAddressA)));
    failingMasterPort.ioRegistry.masterPortResult = macos::KERN_FAILURE;
    // The third argument of Interface says whether it is primary, and the fourth whether its
    // parent lookup fails; left out, it is primary and the lookup works. The all-zero case beside
    // the one without an address shows that null must depend on whether a parent gave an address,
    // not on whether the bytes are zero.
    const Case cases[] = {
        {"one primary interface", WithRegistry(Interface("en0", data(kAddressA))), Raw(kAddressA),
         Ascii("00:1F:A0:0C:9E:D7")},
        {"no interface at all", WithRegistry({}), kNull, kNull},
        {"an interface that is not primary is not searched",
         WithRegistry(Interface("en0", data(kAddressA), false)), kNull, kNull},
        {"two primary interfaces: the second address wins",
         WithRegistry(Join({Interface("en0", data(kAddressA)), Interface("en1", data(kAddressB))})), Raw(kAddressB),
         Ascii("02:FC:00:00:00:01")},
        {"a later failed parent lookup keeps the address found",
         WithRegistry(Join({Interface("en0", data(kAddressA)), Interface("en1", data(kAddressB), true, true)})),
         Raw(kAddressA), Ascii("00:1F:A0:0C:9E:D7")},
        {"a later parent without an address keeps the address found",
         WithRegistry(Join({Interface("en0", data(kAddressA)), Interface("en1", std::nullopt)})), Raw(kAddressA),
         Ascii("00:1F:A0:0C:9E:D7")},
        {"no parent has an address: null, not six zero bytes", WithRegistry(Interface("en0", std::nullopt)), kNull,
         kNull},
        {"the only parent lookup fails", WithRegistry(Interface("en0", data(kAddressA), true, true)), kNull, kNull},
        {"an address of five bytes contributes nothing", WithRegistry(Interface("en0", data("\x01\x02\x03\x04\x05"))),
         kNull, kNull},
        {"a short address does not overwrite an earlier one",
         WithRegistry(Join({Interface("en0", data(kAddressA)), Interface("en1", data("\x01\x02"))})), Raw(kAddressA),
         Ascii("00:1F:A0:0C:9E:D7")},
        {"an address that is a string contributes nothing",
         WithRegistry(Interface("en0", std::optional<Node>(macos::PropertyString("00:1F:A0:0C:9E:D7")))), kNull,
         kNull},
        {"of a longer address the first six bytes", WithRegistry(Interface("en0", data(kAddressB + "\xEE\xFF"))),
         Raw(kAddressB), Ascii("02:FC:00:00:00:01")},
        {"an all-zero address is an address", WithRegistry(Interface("en0", data(std::string(6, '\0')))),
         Raw(std::string(6, '\0')), Ascii("00:00:00:00:00:00")},
        {"every digit", WithRegistry(Interface("en0", data("\x01\x23\x45\x67\x89\xAB"))),
         Raw("\x01\x23\x45\x67\x89\xAB"), Ascii("01:23:45:67:89:AB")},
        {"upper-case letters", WithRegistry(Interface("en0", data("\xCD\xEF\xFF\xA0\xBC\x0F"))),
         Raw("\xCD\xEF\xFF\xA0\xBC\x0F"), Ascii("CD:EF:FF:A0:BC:0F")},
        {"the search fails", failingSearch, kNull, kNull},
        {"the master port cannot be had", failingMasterPort, kNull, kNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.machine);
        EXPECT_EQ(Eval("MACAddress"), c.raw);
        EXPECT_EQ(Eval("MACAddressString"), c.formatted);
    }
}

TEST_F(HardwareTest, EthernetSearchCallsAndReleaseOrder) {
    // The parent lookup of en1 fails, so one log shows both the full path through an interface and
    // the short one.
    Load(WithRegistry(Join({Interface("en0", macos::PropertyData(kAddressA)),
                            Interface("en1", macos::PropertyData(kAddressB), true, true)})));
    EXPECT_EQ(Eval("MACAddress"), Raw(kAddressA));
    // For en0 the parent is released before the interface. For en1 there is no parent to release,
    // yet the interface itself still is. The iterator is advanced until it returns 0, even though
    // en0 already gave an address, because a later one could replace it, and the iterator is
    // released last.
    EXPECT_EQ(OSCalls(), (Calls{"IOMasterPort(0) -> 0", "IOServiceMatching(IOEthernetInterface)",
                                "CFDictionaryCreateMutable()",
                                "IOServiceGetMatchingServices(IOEthernetInterface, IOPropertyMatch) -> 0",
                                "IOIteratorNext() -> en0",
                                "IORegistryEntryGetParentEntry(en0, IOService) -> en0 controller",
                                "IORegistryEntryCreateCFProperty(en0 controller, IOMACAddress) -> CFData 6 bytes",
                                "IOObjectRelease(entry en0 controller)", "IOObjectRelease(entry en0)",
                                "IOIteratorNext() -> en1",
                                "IORegistryEntryGetParentEntry(en1, IOService) -> 0xE00002C0",
                                "IOObjectRelease(entry en1)", "IOIteratorNext() -> 0",
                                "IOObjectRelease(iterator IOEthernetInterface, IOPropertyMatch)"}));

    auto failing = WithRegistry(Interface("en0", macos::PropertyData(kAddressA)));
    failing.ioRegistry.matchingServicesResult = macos::KERN_FAILURE;
    Load(failing);
    EXPECT_EQ(Eval("MACAddress"), kNull);
    // A failed search yields no iterator, so nothing is advanced or released after it.
    EXPECT_EQ(OSCalls(), (Calls{"IOMasterPort(0) -> 0", "IOServiceMatching(IOEthernetInterface)",
                                "CFDictionaryCreateMutable()",
                                "IOServiceGetMatchingServices(IOEthernetInterface, IOPropertyMatch) -> 0x00000005"}));
    // The failure of the search is still set from the step before, but the master port is asked
    // for first, so the log ends after that single call.
    failing.ioRegistry.masterPortResult = macos::KERN_FAILURE;
    Load(failing);
    EXPECT_EQ(Eval("MACAddressString"), kNull);
    EXPECT_EQ(OSCalls(), Calls{"IOMasterPort(0) -> 0x00000005"});
    EXPECT_EQ(HostLog(), Calls{}) << "a null address is viewed without a host call";
}

// Without room for the property match the search visits every Ethernet interface, primary or
// not, and the last address found wins.
TEST_F(HardwareTest, EthernetSearchWithoutThePropertyMatch) {
    // Since en1 is not primary, the answer tells whether the property match was in force: with it
    // en1 is left out and address A is given, without it en1 is visited last and gives B.
    auto machine = WithRegistry(Join({Interface("en0", macos::PropertyData(kAddressA)),
                                      Interface("en1", macos::PropertyData(kAddressB), false)}));
    machine.failingCalls["CFDictionaryCreateMutable"] = {};
    Load(machine);
    EXPECT_EQ(Eval("MACAddressString"), Ascii("02:FC:00:00:00:01"));
    // The dictionary from IOServiceMatching is still used without the property match, so the
    // search names IOEthernetInterface alone. Both interfaces then go through the same steps:
    // parent, property, release of the parent, release of the interface.
    EXPECT_EQ(OSCalls(), (Calls{"IOMasterPort(0) -> 0", "IOServiceMatching(IOEthernetInterface)",
                                "CFDictionaryCreateMutable()", "IOServiceGetMatchingServices(IOEthernetInterface) -> 0",
                                "IOIteratorNext() -> en0", "IORegistryEntryGetParentEntry(en0, IOService) -> en0 controller",
                                "IORegistryEntryCreateCFProperty(en0 controller, IOMACAddress) -> CFData 6 bytes",
                                "IOObjectRelease(entry en0 controller)", "IOObjectRelease(entry en0)",
                                "IOIteratorNext() -> en1", "IORegistryEntryGetParentEntry(en1, IOService) -> en1 controller",
                                "IORegistryEntryCreateCFProperty(en1 controller, IOMACAddress) -> CFData 6 bytes",
                                "IOObjectRelease(entry en1 controller)", "IOObjectRelease(entry en1)",
                                "IOIteratorNext() -> 0", "IOObjectRelease(iterator IOEthernetInterface)"}));
    // Assigning the whole map also removes the CFDictionaryCreateMutable failure set above, so
    // IOServiceMatching is the one call that fails now.
    machine.failingCalls = {{"IOServiceMatching", {}}};
    Load(machine);
    EXPECT_EQ(Eval("MACAddressString"), kNull) << "no matching dictionary: the search fails";
    // Without a dictionary to add to, the property match is not created. The search call is still
    // made, and its error is what ends the search.
    EXPECT_EQ(OSCalls(), (Calls{"IOMasterPort(0) -> 0", "IOServiceMatching(IOEthernetInterface)",
                                "IOServiceGetMatchingServices(invalid) -> 0xE00002C2"}));
}

// A host that builds the raw address and then fails: the formatted one is null, the raw one
// given back.
TEST_F(HardwareTest, FormattedAddressTheHostCannotBuild) {
    host::Settings settings;
    // The 1 lets the first build succeed and makes those after it fail. MACAddressString builds
    // the raw address first and the formatted one second, so the failure falls on the formatted
    // one.
    settings.failingCalls["REALBuildString"] = {1};
    Load(WithRegistry(Interface("en0", macos::PropertyData(kAddressA))), settings);
    EXPECT_EQ(Eval("MACAddressString"), kNull);
    EXPECT_EQ(Eval("MACAddress"), kNull) << "every later build fails too";
}

// The serial number is looked up from each driver's parent: its "Device Characteristics"
// dictionary, then the "Serial Number" string inside. Unlike the Ethernet search, this one stops
// at the first value that is not empty. Anything missing, failed or of the wrong type moves it on
// to the next driver, and spaces at either end are kept.
TEST_F(HardwareTest, DiskSerial) {
    struct Case {
        const char* name;
        macos::Machine machine;
        host::Value expected;
    };
    auto failingSearch = WithRegistry(Disk("disk0", Serial("S1")));
    failingSearch.ioRegistry.matchingServicesResult = macos::KERN_FAILURE;
    auto failingMasterPort = WithRegistry(Disk("disk0", Serial("S1")));
    failingMasterPort.ioRegistry.masterPortResult = macos::KERN_FAILURE;
    // The third argument of Disk makes its parent lookup fail and the fourth the reading of its
    // properties. In those two cases disk0 still holds the serial A, which would win if the
    // failure were overlooked, so B shows that the search moved on.
    const Case cases[] = {
        {"one disk", WithRegistry(Disk("disk0", Serial("WD-WCAV5"))), UTF8("WD-WCAV5")},
        {"an empty serial is skipped, a leading space kept",
         WithRegistry(Join({Disk("disk0", Serial("")), Disk("disk1", Serial(" 5QF3"))})), UTF8(" 5QF3")},
        {"the first serial wins", WithRegistry(Join({Disk("disk0", Serial("A")), Disk("disk1", Serial("B"))})),
         UTF8("A")},
        {"no driver", WithRegistry({}), kNull},
        {"no driver with a serial",
         WithRegistry(Join({Disk("disk0", {}), Disk("disk1", Serial(""))})), kNull},
        {"a failed parent lookup moves on",
         WithRegistry(Join({Disk("disk0", Serial("A"), true), Disk("disk1", Serial("B"))})), UTF8("B")},
        {"failed properties move on",
         WithRegistry(Join({Disk("disk0", Serial("A"), false, true), Disk("disk1", Serial("B"))})), UTF8("B")},
        {"characteristics that are no dictionary",
         WithRegistry(Join({Disk("disk0", {{"Device Characteristics", macos::PropertyString("A")}}),
                            Disk("disk1", Serial("B"))})),
         UTF8("B")},
        {"a serial that is no string",
         WithRegistry(Join({Disk("disk0", {{"Device Characteristics",
                                            macos::PropertyDictionary({{"Serial Number", macos::PropertyInteger(7)}})}}),
                            Disk("disk1", Serial("B"))})),
         UTF8("B")},
        {"trailing spaces kept", WithRegistry(Disk("disk0", Serial("S2 \xC3\xA9  "))), UTF8("S2 \xC3\xA9  ")},
        {"the search fails", failingSearch, kNull},
        {"the master port cannot be had", failingMasterPort, kNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.machine);
        EXPECT_EQ(Eval("HardDiscSerial"), c.expected);
    }
}

// Properties read with success but without a dictionary give nothing, and nothing is released.
TEST_F(HardwareTest, DiskPropertiesWithoutADictionary) {
    auto machine = WithRegistry(Join({Disk("disk0", Serial("A")), Disk("disk1", Serial("B"))}));
    // The call reports success but yields no dictionary, so the result code alone does not tell
    // whether there is something to read. Both disks hold a serial number, so null can only come
    // from the absent dictionaries.
    machine.ioRegistry.propertiesWithoutDictionary = true;
    Load(machine);
    EXPECT_EQ(Eval("HardDiscSerial"), kNull);
    machine.ioRegistry.propertiesWithoutDictionary = false;
    // The pair makes no call succeed first and then one call fail: disk0 is hit and disk1 is read
    // as usual.
    machine.failingCalls["IORegistryEntryCreateCFProperties"] = {0, 1};
    Load(machine);
    EXPECT_EQ(Eval("HardDiscSerial"), UTF8("B")) << "the first disk's failed, the second answers";
}

TEST_F(HardwareTest, DiskSearchCallsAndReleaseOrder) {
    // The four disks cover each way through the loop: a failed parent lookup, an empty serial
    // number, the hit, and a disk after the hit that must not be reached.
    Load(WithRegistry(Join({Disk("disk0", Serial(""), true), Disk("disk1", Serial("")), Disk("disk2", Serial("C")),
                            Disk("disk3", Serial("D"))})));
    EXPECT_EQ(Eval("HardDiscSerial"), UTF8("C"));
    // No CFStringGetCString appears for disk1, so its empty serial number is passed over without a
    // conversion. The serial number of disk2 is converted while the disk is still held, unlike the
    // platform expert, which is released before its string is converted. The log has no step for
    // disk3, and the iterator is released although it was not run to its end.
    EXPECT_EQ(OSCalls(), (Calls{"IOMasterPort(0) -> 0", "IOServiceMatching(IOBlockStorageDriver)",
                                "IOServiceGetMatchingServices(IOBlockStorageDriver) -> 0",
                                "IOIteratorNext() -> disk0 driver",
                                "IORegistryEntryGetParentEntry(disk0 driver, IOService) -> 0xE00002C0",
                                "IOObjectRelease(entry disk0 driver)", "IOIteratorNext() -> disk1 driver",
                                "IORegistryEntryGetParentEntry(disk1 driver, IOService) -> disk1",
                                "IORegistryEntryCreateCFProperties(disk1) -> 0", "IOObjectRelease(entry disk1)",
                                "IOObjectRelease(entry disk1 driver)", "IOIteratorNext() -> disk2 driver",
                                "IORegistryEntryGetParentEntry(disk2 driver, IOService) -> disk2",
                                "IORegistryEntryCreateCFProperties(disk2) -> 0", "CFStringGetCString(1 units, 600)",
                                "IOObjectRelease(entry disk2)",
                                "IOObjectRelease(entry disk2 driver)",
                                "IOObjectRelease(iterator IOBlockStorageDriver)"}));
}

TEST_F(HardwareTest, NothingIsCachedBetweenCalls) {
    Load(WithRegistry(Interface("en0", macos::PropertyData(kAddressA))));
    EXPECT_EQ(Eval("MACAddressString"), Ascii("00:1F:A0:0C:9E:D7"));
    // The machine is swapped without another Load, so the same loaded plugin has to search again.
    // An address kept from the first call would give A a second time.
    macos::InstallMachine(WithRegistry(Interface("en0", macos::PropertyData(kAddressB))));
    EXPECT_EQ(Eval("MACAddressString"), Ascii("02:FC:00:00:00:01"));
}

// This machine: whatever it reports is well formed, the raw and formatted addresses agree, and
// every object is given back.
TEST_F(HardwareTest, LiveMachineAnswersAreWellFormed) {
    LoadLive();
    host::Value raw = Eval("MACAddress");
    host::Value formatted = Eval("MACAddressString");
    if (std::holds_alternative<host::NullString>(raw)) {
        EXPECT_EQ(formatted, kNull);
    } else {
        const auto& bytes = std::get<host::StringValue>(raw).bytes;
        // This has to be an ASSERT, because the lines below index bytes 0 to 5.
        ASSERT_EQ(bytes.size(), 6u);
        char text[18];
        // The text takes 17 characters and the terminating NUL, hence the 18. The cast to uint8_t
        // matters where char is signed: 0xA0 widened directly to unsigned would print as FFFFFFA0
        // instead of A0.
        std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", unsigned(uint8_t(bytes[0])),
                      unsigned(uint8_t(bytes[1])), unsigned(uint8_t(bytes[2])), unsigned(uint8_t(bytes[3])),
                      unsigned(uint8_t(bytes[4])), unsigned(uint8_t(bytes[5])));
        EXPECT_EQ(formatted, Ascii(text));
    }
    // Null is accepted for these three, since a real machine may lack the property or the disk. An
    // empty string is not, because the described registries above turn an empty value into null.
    for (const char* call : {"HardDiscSerial", "MacUUID", "MacSerialNumber"}) {
        SCOPED_TRACE(call);
        host::Value value = Eval(call);
        if (auto text = std::get_if<host::StringValue>(&value)) {
            EXPECT_FALSE(text->bytes.empty());
            EXPECT_EQ(text->encoding, 0x08000100u);
        }
    }
    host::Value model = Eval("MacModel");
    if (auto text = std::get_if<host::StringValue>(&model)) {
        // The plugin drops one byte from the end of the model, which removes a single terminating
        // NUL. One left in the text would mean that the data held more than that.
        EXPECT_EQ(text->bytes.find('\0'), std::string::npos);
    }
}

}  // namespace
