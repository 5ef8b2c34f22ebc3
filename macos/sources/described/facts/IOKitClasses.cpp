// The chains stop at IOService, as the live source's do: every entry of the IOService plane is
// one, and no search here asks for a class above it. The root alone is a plain IORegistryEntry.
#include "macos/sources/described/facts/IOKitClasses.h"

#include <set>

namespace macos::described {
namespace {

using Properties = std::vector<std::pair<std::string, plist::Node>>;
using Kind = plist::Node::Kind;

// The longest chain made; a real one has fewer than ten classes.
constexpr size_t kMaxChain = 64;

// Goes through the properties in the order given, so the first of two equal keys wins. The pointer
// leads into `properties` and holds only while that vector lives unchanged; null means the key is
// absent, which the helpers below turn into false.
const plist::Node* Find(const Properties& properties, const char* key) {
    for (const auto& [name, value] : properties)
        if (name == key) return &value;
    return nullptr;
}

// The kind is tested before the value is read, so a number stored as a string or as data does not
// match, whatever it spells.
bool IsInteger(const Properties& properties, const char* key, int64_t wanted) {
    const plist::Node* node = Find(properties, key);
    return node && node->kind() == Kind::Integer && node->integer() == wanted;
}

bool IsString(const Properties& properties, const char* key, const char* wanted) {
    const plist::Node* node = Find(properties, key);
    return node && node->kind() == Kind::String && node->text() == wanted;
}

// Asks for presence and kind only: a zero integer or an empty dictionary counts.
bool Has(const Properties& properties, const char* key, Kind kind) {
    const plist::Node* node = Find(properties, key);
    return node && node->kind() == kind;
}

// Looks one level down and accepts a value of any kind under `inner`. The kind test comes first,
// so entries() is asked of dictionaries only.
bool DictionaryHas(const Properties& properties, const char* key, const char* inner) {
    const plist::Node* node = Find(properties, key);
    return node && node->kind() == Kind::Dict && Find(node->entries(), inner);
}

// IOInterfaceType 6 is IFT_ETHER; "en" is the BSD prefix of Ethernet-kind interfaces.
constexpr int64_t kEthernetInterfaceType = 6;

// What an entry of an unknown class carries that says what it is, first match wins.
struct Rule {
    const char* reason;
    // A plain function pointer, so a test must be a lambda without captures and can judge by the
    // entry's properties alone.
    bool (*applies)(const Properties&);
    // Nearest first and ending at IOService, without the entry's own class, which ClassChain puts
    // in front.
    std::vector<std::string> superclasses;
};

// Order matters, as ClassChain stops at the first rule that applies. An "en" interface with a BSD
// name also meets the general interface rule, and would lose IOEthernetInterface from its chain if
// that rule came before the two Ethernet ones. The list is built on the first call and lives as
// long as the program, so a pointer to a rule's superclasses stays valid.
const std::vector<Rule>& Rules() {
    static const std::vector<Rule> rules = {
        {"an Ethernet-kind network interface (Wi-Fi ones are too): type 6, BSD prefix \"en\"",
         [](const Properties& p) {
             return IsInteger(p, "IOInterfaceType", kEthernetInterfaceType) &&
                    IsString(p, "IOInterfaceNamePrefix", "en");
         },
         {"IOEthernetInterface", "IONetworkInterface", "IOService"}},
        {"the same, as older systems name the prefix",
         [](const Properties& p) {
             return IsInteger(p, "IOInterfaceType", kEthernetInterfaceType) &&
                    IsString(p, "IOInterfaceName", "en");
         },
         {"IOEthernetInterface", "IONetworkInterface", "IOService"}},
        {"another kind of network interface: an interface type and a BSD name",
         [](const Properties& p) {
             // Reached only when both Ethernet rules have failed, so an interface of type 6 with
             // another prefix lands here too and gets the shorter chain.
             return Has(p, "IOInterfaceType", Kind::Integer) && Has(p, "BSD Name", Kind::String);
         },
         {"IONetworkInterface", "IOService"}},
        {"an Ethernet controller: a six-byte station address and the packet filters a controller "
         "offers (a FireWire one has eight bytes)",
         [](const Properties& p) {
             // The size must be exactly six. Refusing an entry with any IOInterfaceType keeps an
             // interface that has no BSD name, and so slipped past the rule above, from being
             // taken for a controller.
             const plist::Node* address = Find(p, "IOMACAddress");
             return address && address->kind() == Kind::Data && address->bytes().size() == 6 &&
                    Has(p, "IOPacketFilters", Kind::Dict) && !Find(p, "IOInterfaceType");
         },
         {"IOEthernetController", "IONetworkController", "IOService"}},
        {"a block-storage driver: the read and write statistics it keeps",
         [](const Properties& p) { return DictionaryHas(p, "Statistics", "Operations (Read)"); },
         {"IOBlockStorageDriver", "IOStorage", "IOService"}},
        {"a block-storage device: the characteristics of its disk (product, serial number)",
         [](const Properties& p) { return Has(p, "Device Characteristics", Kind::Dict); },
         {"IOBlockStorageDevice", "IOService"}},
        {"a framebuffer: the size of its video memory",
         [](const Properties& p) { return Has(p, "IOFBMemorySize", Kind::Integer); },
         {"IOFramebuffer", "IOGraphicsDevice", "IOService"}},
        {"a display: the vendor and product its EDID names",
         [](const Properties& p) {
             // Both numbers must be there as integers, but their values are not looked at, so a
             // vendor nobody knows still makes a display.
             return Has(p, "DisplayVendorID", Kind::Integer) &&
                    Has(p, "DisplayProductID", Kind::Integer);
         },
         {"IODisplay", "IOService"}},
    };
    return rules;
}

}  // namespace

// Each list runs nearest first and, where it is not empty, ends at IOService, whose own empty list
// is what stops the walk in ClassChain. An empty list is not the same as a missing class: it says
// the class is known and has nothing above it here. A new class needs its whole list in order,
// since only the last name of a list is looked up again.
const ClassChains& KnownClassChains() {
    static const ClassChains chains = {
        {"IORegistryEntry", {}},
        {"IOService", {}},
        // Platform experts and their device.
        {"IOPlatformExpertDevice", {"IOService"}},
        {"IOPlatformExpert", {"IOService"}},
        {"IODTPlatformExpert", {"IOPlatformExpert", "IOService"}},
        {"IOACPIPlatformExpert", {"IOPlatformExpert", "IOService"}},
        {"AppleACPIPlatformExpert", {"IOACPIPlatformExpert", "IOPlatformExpert", "IOService"}},
        {"ApplePlatformExpert", {"IODTPlatformExpert", "IOPlatformExpert", "IOService"}},
        {"MacRISC2PE",
         {"ApplePlatformExpert", "IODTPlatformExpert", "IOPlatformExpert", "IOService"}},
        {"MacRISC4PE",
         {"ApplePlatformExpert", "IODTPlatformExpert", "IOPlatformExpert", "IOService"}},
        // Network interfaces; the Wi-Fi ones derive from the Ethernet interface.
        {"IONetworkInterface", {"IOService"}},
        {"IOEthernetInterface", {"IONetworkInterface", "IOService"}},
        {"IO80211Interface", {"IOEthernetInterface", "IONetworkInterface", "IOService"}},
        {"AirPort_Brcm43224Interface",
         {"IO80211Interface", "IOEthernetInterface", "IONetworkInterface", "IOService"}},
        {"AirPort_Brcm4331_Interface",
         {"IO80211Interface", "IOEthernetInterface", "IONetworkInterface", "IOService"}},
        {"IOFWInterface", {"IONetworkInterface", "IOService"}},
        // Network controllers, whose addresses the interfaces above them report.
        {"IONetworkController", {"IOService"}},
        {"IOEthernetController", {"IONetworkController", "IOService"}},
        {"IO80211Controller", {"IOEthernetController", "IONetworkController", "IOService"}},
        {"BCM5701Enet", {"IOEthernetController", "IONetworkController", "IOService"}},
        {"NVEthernet", {"IOEthernetController", "IONetworkController", "IOService"}},
        {"AirPort_Brcm43224",
         {"IO80211Controller", "IOEthernetController", "IONetworkController", "IOService"}},
        {"AirPort_Brcm4331",
         {"IO80211Controller", "IOEthernetController", "IONetworkController", "IOService"}},
        // Block storage: drivers and the devices below them.
        {"IOStorage", {"IOService"}},
        {"IOMedia", {"IOStorage", "IOService"}},
        {"IOBlockStorageDriver", {"IOStorage", "IOService"}},
        {"IOCDBlockStorageDriver", {"IOBlockStorageDriver", "IOStorage", "IOService"}},
        {"IODVDBlockStorageDriver",
         {"IOCDBlockStorageDriver", "IOBlockStorageDriver", "IOStorage", "IOService"}},
        {"IOBDBlockStorageDriver",
         {"IODVDBlockStorageDriver", "IOCDBlockStorageDriver", "IOBlockStorageDriver", "IOStorage",
          "IOService"}},
        {"IOBlockStorageDevice", {"IOService"}},
        {"IOAHCIBlockStorageDevice", {"IOBlockStorageDevice", "IOService"}},
        {"IOATABlockStorageDevice", {"IOBlockStorageDevice", "IOService"}},
        {"IONVMeBlockStorageDevice", {"IOBlockStorageDevice", "IOService"}},
        {"IOBlockStorageServices", {"IOBlockStorageDevice", "IOService"}},
        {"IOCDBlockStorageDevice", {"IOBlockStorageDevice", "IOService"}},
        {"IODVDBlockStorageDevice",
         {"IOCDBlockStorageDevice", "IOBlockStorageDevice", "IOService"}},
        {"IOBDBlockStorageDevice", {"IOBlockStorageDevice", "IOService"}},
        {"IOCompactDiscServices", {"IOCDBlockStorageDevice", "IOBlockStorageDevice", "IOService"}},
        {"IODVDServices",
         {"IODVDBlockStorageDevice", "IOCDBlockStorageDevice", "IOBlockStorageDevice",
          "IOService"}},
        {"IOBDServices", {"IOBDBlockStorageDevice", "IOBlockStorageDevice", "IOService"}},
        // Framebuffers and the displays attached to them.
        {"IOGraphicsDevice", {"IOService"}},
        {"IOFramebuffer", {"IOGraphicsDevice", "IOService"}},
        {"IONDRVFramebuffer", {"IOFramebuffer", "IOGraphicsDevice", "IOService"}},
        {"ATIFramebuffer", {"IONDRVFramebuffer", "IOFramebuffer", "IOGraphicsDevice", "IOService"}},
        {"NVDA", {"IONDRVFramebuffer", "IOFramebuffer", "IOGraphicsDevice", "IOService"}},
        {"AppleIntelFramebuffer", {"IOFramebuffer", "IOGraphicsDevice", "IOService"}},
        {"IODisplayConnect", {"IOService"}},
        {"IODisplay", {"IOService"}},
        {"IOBacklightDisplay", {"IODisplay", "IOService"}},
        {"AppleDisplay", {"IODisplay", "IOService"}},
        {"AppleBacklightDisplay", {"AppleDisplay", "IODisplay", "IOService"}},
    };
    return chains;
}

// Begins with the entry's own class and appends one superclass list after another, each found
// through the last name of the one before. If `extra` gives a class "MyDrive" the list
// {"IODVDServices"}, the first pass adds that name, the second adds IODVDBlockStorageDevice,
// IOCDBlockStorageDevice, IOBlockStorageDevice and IOService from the known table, and the empty
// list of IOService ends the loop. The result is never empty.
std::vector<std::string> ClassChain(const std::string& ownClass, const Properties& properties,
                                    const ClassChains& extra) {
    std::vector<std::string> chain = {ownClass};
    // Hands out a pointer into one of the two tables, so nothing is copied. A class in both takes
    // its list from `extra` alone; the lists are not merged. Null means that neither table holds
    // the class.
    auto superclassesOf = [&](const std::string& name) -> const std::vector<std::string>* {
        if (auto found = extra.find(name); found != extra.end()) return &found->second;
        const ClassChains& known = KnownClassChains();
        if (auto found = known.find(name); found != known.end()) return &found->second;
        return nullptr;
    };

    const std::vector<std::string>* superclasses = superclassesOf(ownClass);
    // The rules are the last resort: a class that either table holds is not judged by its
    // properties, even when its list is empty. An entry of class IOService that carries display
    // numbers therefore stays at IOService alone.
    if (!superclasses) {
        for (const Rule& rule : Rules())
            if (rule.applies(properties)) {
                superclasses = &rule.superclasses;
                break;
            }
    }
    // A chain that stops at a class of the tables goes on with that class's own chain, so a
    // machine file may name only the nearest superclass it knows. Each class is named once and
    // followed once, so a cycle in a machine file's table ends.
    std::set<std::string> named = {ownClass}, followed = {ownClass};
    // Ends when the last class is in neither table, when its list is empty, or when the chain is
    // full.
    while (superclasses && !superclasses->empty() && chain.size() < kMaxChain) {
        // The size is tested again for each name because one list from a machine file can be
        // longer than the room left. A repeated name is skipped, and the rest of its list is still
        // added.
        for (const auto& name : *superclasses)
            if (chain.size() < kMaxChain && named.insert(name).second) chain.push_back(name);
        // Classes in the middle of a list are not looked up; the names after them are taken as
        // their superclasses.
        const std::string& last = superclasses->back();
        // A set apart from `named` is needed, as the last name has just gone into that one and
        // would end every walk after its first list. With A naming B and B naming A, the first
        // pass adds B and follows it, the second adds nothing and stops here at A, and the chain
        // is A, B.
        if (!followed.insert(last).second) break;
        superclasses = superclassesOf(last);
    }
    return chain;
}

}  // namespace macos::described
