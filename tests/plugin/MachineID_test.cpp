// The machine identifier through the built plugin: the digest of the fixed prefix and the four
// facts that are present, pinned against digests computed independently of this code.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/PluginFixture.h"
#include "tests/support/Registries.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

// An absent optional stands for a source the machine lacks. The rows below fill the fields by
// position, so their order here is part of each row's meaning.
struct Facts {
    std::optional<std::string> disk, serial, model;
    std::optional<int64_t> cpuType;
};

macos::Machine MachineWith(const Facts& facts) {
    Properties platform;
    if (facts.serial) platform.emplace_back("IOPlatformSerialNumber", macos::PropertyString(*facts.serial));
    // The model goes in as bytes with a closing NUL, unlike the serial number, which is a string
    // property. The pinned digests are of the text alone.
    if (facts.model) platform.emplace_back("model", macos::PropertyData(*facts.model + std::string(1, '\0')));
    // Without a disk serial there is still a disk0, only with no serial property, so the case
    // covers a disk that names none rather than a machine without disks.
    auto machine = WithRegistry(Join({{PlatformExpert(platform)},
                                      facts.disk ? Disk("disk0", Serial(*facts.disk)) : Disk("disk0", {})}));
    if (facts.cpuType) machine.gestalt[macos::FourCharCode("cput")] = Answer(*facts.cpuType);
    return machine;
}

host::Value Ascii(const std::string& text) { return host::StringValue{text, 0x0600}; }

class MachineIDTest : public PluginTest {};

TEST_F(MachineIDTest, DigestOfThePrefixAndThePiecesPresent) {
    // Expected values: MD5 of "SysInfTQX" followed by the pieces, computed with Python's hashlib.
    struct Case {
        const char* name;
        Facts facts;
        const char* expected;
    };
    // The row with four pieces is the base, and the next four each drop one piece from it. A piece
    // that was wrongly ignored would make two of these digests equal.
    const Case cases[] = {
        {"every source missing: the prefix alone", {}, "F681C6ED7158787DEFD4C49ADB60809B"},
        {"all four", {"DSK1", "C02ABC", "PowerMac7,2", 0x139}, "414EA138BC62A9B169E19BB52571C49A"},
        {"no disk serial", {std::nullopt, "C02ABC", "PowerMac7,2", 0x139}, "8A9320DA4577226D95715D66AB636F44"},
        {"no platform serial", {"DSK1", std::nullopt, "PowerMac7,2", 0x139}, "8A39D34F9AC550939FEE2A023A378373"},
        {"no model", {"DSK1", "C02ABC", std::nullopt, 0x139}, "A282B5BCEA6454C0755A1791EFD07FC3"},
        {"no processor type", {"DSK1", "C02ABC", "PowerMac7,2", std::nullopt}, "3F3A06E871CFEBA9D12ECD3061EA6390"},
        {"a serial beyond ASCII gives its UTF-8 bytes", {std::nullopt, "S\xC3\xA9", std::nullopt, std::nullopt},
         "0B916A52E5E232E4DCA57BB67D09BFF8"},
        {"an unknown processor type gives its text", {std::nullopt, std::nullopt, std::nullopt, 258},
         "B9D9703372C34A5322AAF9E98A48860E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(MachineWith(c.facts));
        EXPECT_EQ(Eval("MachineID"), Ascii(c.expected));
    }
}

// Disk "xy" with serial "z" and disk "x" with serial "yz" both spell "xyz", so the digests must
// match. Model and processor type stay fixed, which leaves the boundary between the first two
// pieces as the sole difference. Adding a separator would change identifiers that are pinned
// above.
TEST_F(MachineIDTest, PiecesAreJoinedWithoutSeparators) {
    Load(MachineWith({"xy", "z", "M", 0x10C}));
    host::Value joinedLeft = Eval("MachineID");
    Load(MachineWith({"x", "yz", "M", 0x10C}));
    EXPECT_EQ(Eval("MachineID"), joinedLeft);
    Load(MachineWith({std::nullopt, "xyz", "M", 0x10C}));
    EXPECT_EQ(Eval("MachineID"), joinedLeft) << "a missing piece leaves no trace";
    Load(MachineWith({"xyz", std::nullopt, "M", 0x10C}));
    EXPECT_EQ(Eval("MachineID"), joinedLeft);
}

TEST_F(MachineIDTest, AlwaysThirtyTwoUpperCaseDigitsAndStable) {
    // The third machine has a leading blank, a euro sign of three UTF-8 bytes and a negative
    // processor type, inputs that could upset trimming, conversion or number formatting.
    for (const Facts& facts : {Facts{}, Facts{"A", "B", "C", 1}, Facts{" lead", "\xE2\x82\xAC", "x", -1}}) {
        Load(MachineWith(facts));
        auto first = std::get<host::StringValue>(Eval("MachineID"));
        // An MD5 digest has 16 bytes, and two hexadecimal digits for each give 32 characters.
        EXPECT_EQ(first.bytes.size(), 32u);
        EXPECT_TRUE(std::all_of(first.bytes.begin(), first.bytes.end(),
                                [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }))
            << first.bytes;
        EXPECT_EQ(Eval("MachineID"), host::Value(first)) << "the same machine, the same identifier";
    }
}

TEST_F(MachineIDTest, EverySourceStringIsGivenBackBeforeTheResultIsBuilt) {
    for (double version : {2013.03, 2012.5, 2011.0}) {
        SCOPED_TRACE(version);
        host::Settings settings;
        settings.version = version;
        Load(MachineWith({"DSK1", "C02ABC", "PowerMac7,2", 0x139}), settings);
        // This is the digest of the "all four" row above, so the host version must not alter the
        // bytes hashed.
        EXPECT_EQ(Eval("MachineID"), Ascii("414EA138BC62A9B169E19BB52571C49A"))
            << "every host reads the same bytes";
        auto log = HostLog();
        // The four source strings take handles s1 to s4, so the result is s5; 32 is its length.
        // The searches below stop at this entry, and an unlock logged later counts as not found.
        auto result = std::find(log.begin(), log.end(), "REALBuildString(32) -> s5");
        // The check must be fatal: with no such entry the searches would run over the whole log
        // and could pass without proving any order.
        ASSERT_NE(result, log.end()) << ::testing::PrintToString(log);
        for (const char* piece : {"s1", "s2", "s3", "s4"})
            EXPECT_NE(std::find(log.begin(), result, std::string("REALUnlockString(") + piece + ")"), result)
                << piece << " given back before the identifier is built";
    }
}

}  // namespace
