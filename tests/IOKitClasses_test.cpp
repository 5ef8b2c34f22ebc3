// The class chains of entries whose dump names their own class only.
#include "macos/sources/described/facts/IOKitClasses.h"

#include <gtest/gtest.h>

#include "macos/model/IORegistry.h"

namespace {
using namespace macos;
using namespace macos::described;
using Properties = std::vector<std::pair<std::string, plist::Node>>;
using Chain = std::vector<std::string>;

// A chain starts with the entry's own class and climbs to IOService, nearest superclass first.
const Chain kEthernetInterface = {"IOEthernetInterface", "IONetworkInterface", "IOService"};

// Three sources are asked in turn: the chains of the machine file, passed as `extra`, then the
// built-in table, then rules that judge an unknown class by its properties. The first source that
// knows the class decides, and with none the chain is the class alone.
TEST(IOKitClasses, ChainOfAnEntry) {
    struct Row {
        const char* name;
        std::string ownClass;
        Properties properties;
        // Maps a class to its superclasses without the class itself, the same form as
        // KnownClassChains().
        ClassChains extra;
        Chain expected;
    };
    // Type 6 together with the prefix "en" is what makes an unknown class an Ethernet interface.
    // With the prefix "fw" the same type gives only IONetworkInterface.
    const Properties wifi = {{"IOInterfaceType", PropertyInteger(6)},
                             {"IOInterfaceNamePrefix", PropertyString("en")},
                             {"BSD Name", PropertyString("en1")}};
    // `rest` is taken by value, so the insertion changes a copy.
    auto with = [](const std::string& own, Chain rest) {
        rest.insert(rest.begin(), own);
        return rest;
    };
    // Rules claim less than the table: AirPort_Brcm4331_Interface is known and has
    // IO80211Interface in its chain, while AirPort_BrcmNIC_Interface is judged by its properties
    // and starts at IOEthernetInterface. An empty chain in `extra` is still an answer: it says
    // there are no superclasses and keeps the rules from being tried. A chain that stops early is
    // continued from its last class, so A leads to B, B to IOBlockStorageDriver, and the table
    // adds IOStorage and IOService. In the cycle A, B, C the walk stops when A would come a second
    // time.
    const std::vector<Row> rows = {
        {"known interface", "IOEthernetInterface", {}, {}, kEthernetInterface},
        {"known Wi-Fi interface", "AirPort_Brcm4331_Interface", {}, {},
         with("AirPort_Brcm4331_Interface", {"IO80211Interface", "IOEthernetInterface", "IONetworkInterface", "IOService"})},
        {"known block-storage driver subclass", "IODVDBlockStorageDriver", {}, {},
         {"IODVDBlockStorageDriver", "IOCDBlockStorageDriver", "IOBlockStorageDriver", "IOStorage", "IOService"}},
        {"known platform expert", "AppleACPIPlatformExpert", {}, {},
         {"AppleACPIPlatformExpert", "IOACPIPlatformExpert", "IOPlatformExpert", "IOService"}},
        {"known framebuffer", "ATIFramebuffer", {}, {},
         {"ATIFramebuffer", "IONDRVFramebuffer", "IOFramebuffer", "IOGraphicsDevice", "IOService"}},
        {"the root", "IORegistryEntry", {}, {}, {"IORegistryEntry"}},
        {"unknown Wi-Fi interface by what it carries", "AirPort_BrcmNIC_Interface", wifi, {},
         with("AirPort_BrcmNIC_Interface", {"IOEthernetInterface", "IONetworkInterface", "IOService"})},
        {"older systems name the prefix IOInterfaceName", "AirPortInterface",
         {{"IOInterfaceType", PropertyInteger(6)}, {"IOInterfaceName", PropertyString("en")}}, {},
         with("AirPortInterface", {"IOEthernetInterface", "IONetworkInterface", "IOService"})},
        {"type 6 with another prefix is a network interface only", "FWInterface",
         {{"IOInterfaceType", PropertyInteger(6)}, {"IOInterfaceNamePrefix", PropertyString("fw")},
          {"BSD Name", PropertyString("fw0")}}, {},
         {"FWInterface", "IONetworkInterface", "IOService"}},
        {"a type that is no number matches no rule", "OddInterface",
         {{"IOInterfaceType", PropertyString("6")}, {"IOInterfaceNamePrefix", PropertyString("en")}}, {},
         {"OddInterface"}},
        {"Ethernet controller", "SomeEnet",
         {{"IOMACAddress", PropertyData(std::string(6, '\1'))}, {"IOPacketFilters", PropertyDictionary({})}}, {},
         {"SomeEnet", "IOEthernetController", "IONetworkController", "IOService"}},
        {"an eight-byte address is no Ethernet controller", "SomeFireWire",
         {{"IOMACAddress", PropertyData(std::string(8, '\1'))}, {"IOPacketFilters", PropertyDictionary({})}}, {},
         {"SomeFireWire"}},
        {"block-storage driver by its statistics", "VendorDiskDriver",
         {{"Statistics", PropertyDictionary({{"Operations (Read)", PropertyInteger(5)}})}}, {},
         {"VendorDiskDriver", "IOBlockStorageDriver", "IOStorage", "IOService"}},
        {"other statistics are not a driver's", "UsbThing",
         {{"Statistics", PropertyDictionary({{"Access Count", PropertyInteger(5)}})}}, {}, {"UsbThing"}},
        {"block-storage device by its characteristics", "VendorDisk",
         {{"Device Characteristics", PropertyDictionary({{"Serial Number", PropertyString(" WD-1 ")}})}}, {},
         {"VendorDisk", "IOBlockStorageDevice", "IOService"}},
        {"framebuffer by its memory size", "VendorFB", {{"IOFBMemorySize", PropertyInteger(1 << 28)}}, {},
         {"VendorFB", "IOFramebuffer", "IOGraphicsDevice", "IOService"}},
        {"display by its vendor and product", "VendorDisplay",
         {{"DisplayVendorID", PropertyInteger(1552)}, {"DisplayProductID", PropertyInteger(40178)}}, {},
         {"VendorDisplay", "IODisplay", "IOService"}},
        {"nothing known", "Mystery", {{"IOClass", PropertyString("Mystery")}}, {}, {"Mystery"}},
        {"a machine file's chain wins over the table", "IOEthernetInterface", {},
         {{"IOEthernetInterface", {"Custom"}}}, {"IOEthernetInterface", "Custom"}},
        {"and over the rules", "AirPort_BrcmNIC_Interface", wifi, {{"AirPort_BrcmNIC_Interface", {}}},
         {"AirPort_BrcmNIC_Interface"}},
        {"a short chain goes on through the table", "MyWiFi", {}, {{"MyWiFi", {"IO80211Interface"}}},
         with("MyWiFi", {"IO80211Interface", "IOEthernetInterface", "IONetworkInterface", "IOService"})},
        {"and through the machine file", "A", {}, {{"A", {"B"}}, {"B", {"IOBlockStorageDriver"}}},
         {"A", "B", "IOBlockStorageDriver", "IOStorage", "IOService"}},
        {"a cycle ends", "A", {}, {{"A", {"B"}}, {"B", {"C"}}, {"C", {"A"}}}, {"A", "B", "C"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The whole chain is compared, so a missing, extra or misplaced superclass fails the row.
        EXPECT_EQ(ClassChain(row.ownClass, row.properties, row.extra), row.expected);
    }
}

// Each chain of the table agrees with the chains of the classes it names, and ends in IOService,
// so a search for a superclass finds every subclass.
TEST(IOKitClasses, TableAgreesWithItself) {
    const ClassChains& known = KnownClassChains();
    for (const auto& [name, superclasses] : known) {
        SCOPED_TRACE(name);
        // These two have no superclasses in the table. The other chains stop at IOService and do
        // not go on to IORegistryEntry.
        if (name == "IORegistryEntry" || name == "IOService") {
            EXPECT_TRUE(superclasses.empty());
            continue;
        }
        // An assertion and not an expectation, because back() of an empty vector is undefined.
        ASSERT_FALSE(superclasses.empty());
        EXPECT_EQ(superclasses.back(), "IOService");
        // Each superclass must have as its own chain exactly what follows it here. For
        // IOEthernetInterface, with IONetworkInterface and IOService, the first must map to
        // IOService alone and the second to nothing. A new class therefore needs its superclasses
        // in the table as well.
        for (size_t i = 0; i < superclasses.size(); ++i) {
            auto found = known.find(superclasses[i]);
            // The next line dereferences `found`, so a superclass missing from the table has to
            // end the test here.
            ASSERT_NE(found, known.end()) << superclasses[i];
            // The 1 skips the superclass itself; for the last one the range is empty.
            EXPECT_EQ(found->second, Chain(superclasses.begin() + long(i) + 1, superclasses.end()));
        }
    }
}

}  // namespace
