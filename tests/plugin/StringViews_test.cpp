// The byte view through the built plugin, reached through the formatted Ethernet address, which
// reads the raw address string through it: the path each host version takes, the string-data
// fallback on hosts without the service (each missing piece looked up again on every call), and
// that every record filled goes back the way it was filled. A fresh plugin per case, so every
// service starts unbound.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/StringData.h"
#include "macos/model/IORegistry.h"
#include "tests/support/FailingNew.h"
#include "tests/support/PluginFixture.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

const std::string kAddress("\x00\x1F\xA0\x0C\x9E\xD7", 6);

macos::Machine OneInterface() {
    macos::Machine machine;
    machine.ioRegistry.entries = {
        {"en0 controller", {"IOEthernetController", "IOService"}, {{"IOMACAddress", macos::PropertyData(kAddress)}},
         "", false, false},
        {"en0", {"IOEthernetInterface", "IOService"}, {{"IOPrimaryInterface", macos::PropertyBoolean(true)}},
         "en0 controller", false, false},
    };
    return machine;
}

host::Settings Host(std::optional<double> version, std::set<std::string> missing = {},
                    std::set<std::string> failing = {}) {
    host::Settings settings;
    settings.version = version;
    settings.missing = std::move(missing);
    settings.failing = std::move(failing);
    return settings;
}

class StringViewsTest : public PluginTest {
  protected:
    // The host calls since the last look, without the lookups and without the building of the
    // raw and formatted strings, which are the same on every path.
    Calls ViewCalls() {
        Calls calls;
        for (auto& line : HostLog())
            if (line.rfind("lookup ", 0) != 0 && line.rfind("REALBuildString", 0) != 0 &&
                line.rfind("REALSetStringEncoding", 0) != 0)
                calls.push_back(line);
        return calls;
    }
    Calls Lookups() {
        Calls lookups;
        for (auto& line : HostLog())
            if (line.rfind("lookup ", 0) == 0) lookups.push_back(line);
        return lookups;
    }
};

const host::Value kFormatted = host::StringValue{"00:1F:A0:0C:9E:D7", 0x0600};
const host::Value kNull = host::NullString{};

// The caller gives the raw string back before the view is destroyed.
const Calls kLocked = {"REALLockString(s1)", "REALUnlockString(s1)", "REALUnlockString(s1)"};
const Calls kServiceFilled = {"PluginGetStringData(s1, 0xFFFF) -> d1", "REALUnlockString(s1)",
                              "PluginDisposeStringData(d1)"};
const Calls kFallbackFilled = {"REALLoadGlobalMethod(null, LenB( s as string ) as integer) -> LenB",
                               "LenB(s1) -> 6", "StringGetCString(s1)", "REALUnlockString(s1)"};

TEST_F(StringViewsTest, ByteViewPathByHostVersion) {
    struct Case {
        const char* name;
        host::Settings settings;
        host::Value expected;
        Calls calls;
    };
    const Case cases[] = {
        {"no version: the string record read directly", Host(std::nullopt), kFormatted, kLocked},
        {"2011.4: read directly", Host(2011.4), kFormatted, kLocked},
        {"2012.0: still read directly", Host(2012.0), kFormatted, kLocked},
        {"2012.99: still read directly", Host(2012.99), kFormatted, kLocked},
        {"no REALLockString: read directly, and no reference given back that was not taken",
         Host(2011.4, {"REALLockString"}), kFormatted, {"REALUnlockString(s1)"}},
        {"2013.0: the string-data service, nothing locked", Host(2013.0), kFormatted, kServiceFilled},
        {"2013.03", Host(2013.03), kFormatted, kServiceFilled},
        {"the service fails: an empty view, nothing to dispose",
         Host(2013.03, {}, {"PluginGetStringData"}), kNull,
         {"PluginGetStringData(s1, 0xFFFF) -> 0", "REALUnlockString(s1)"}},
        {"no string-data services: the fallback, its block freed by the plugin",
         Host(2013.03, {"PluginGetStringData", "PluginDisposeStringData"}), kFormatted, kFallbackFilled},
        {"a dispose service alone is never handed the fallback's block",
         Host(2013.03, {"PluginGetStringData"}), kFormatted, kFallbackFilled},
        {"no StringGetCString: an empty view", Host(2013.03, {"PluginGetStringData", "StringGetCString"}), kNull,
         {"REALLoadGlobalMethod(null, LenB( s as string ) as integer) -> LenB", "REALUnlockString(s1)"}},
        {"no LenB: an empty view", Host(2013.03, {"PluginGetStringData", "LenB"}), kNull,
         {"REALLoadGlobalMethod(null, LenB( s as string ) as integer) -> null", "REALUnlockString(s1)"}},
        {"no REALLoadGlobalMethod: an empty view", Host(2013.03, {"PluginGetStringData", "REALLoadGlobalMethod"}),
         kNull, {"REALUnlockString(s1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(OneInterface(), c.settings);
        EXPECT_EQ(Eval("MACAddressString"), c.expected);
        EXPECT_EQ(ViewCalls(), c.calls);
        EXPECT_EQ(host::LiveStringData().size(), 0u);
        EXPECT_EQ(host::TakeMisuses(), Calls{});
    }
}

TEST_F(StringViewsTest, FallbackPiecesAreLookedUpAgainWhileMissing) {
    Load(OneInterface(), Host(2013.03, {"PluginGetStringData", "StringGetCString", "LenB"}));
    const Calls kBothLookedUp = {"lookup PluginGetStringData", "lookup StringGetCString",
                                 "lookup REALLoadGlobalMethod"};
    EXPECT_EQ(Eval("MACAddressString"), kNull);
    Calls first = Lookups();
    EXPECT_TRUE(std::search(first.begin(), first.end(), kBothLookedUp.begin(), kBothLookedUp.end()) != first.end())
        << "both pieces are looked up before the string is looked at";

    EXPECT_EQ(Eval("MACAddressString"), kNull);
    EXPECT_EQ(Lookups(), (Calls{"lookup PluginGetStringData", "lookup StringGetCString"}))
        << "REALLoadGlobalMethod stays bound; the method it could not give is asked for again";

    host::SetMissing("StringGetCString", false);
    host::SetMissing("LenB", false);
    EXPECT_EQ(Eval("MACAddressString"), kFormatted);
    HostLog();
    EXPECT_EQ(Eval("MACAddressString"), kFormatted);
    EXPECT_EQ(Lookups(), Calls{"lookup PluginGetStringData"}) << "what was found is kept";
}

TEST_F(StringViewsTest, FallbackWithoutRoomToNoteItsBlockGivesAnEmptyView) {
    // The plugin's own allocations fail while the host's go on: the fallback cannot note its
    // block, so it frees it and fails; no exception reaches the host (the sanitizer leg also sees
    // that the block is not leaked).
    Load(OneInterface(), Host(2013.03, {"PluginGetStringData", "PluginDisposeStringData"}));
    Eval("MACAddressString");
    host::CallResult result;
    {
        FailingNewInPlugin failing(reinterpret_cast<const void*>(plugin_.main));
        EXPECT_NO_THROW(result = host::Evaluate(Module(), "MACAddressString"));
        EXPECT_GT(FailingNewInPlugin::Refused(), 0) << "the plugin allocated nothing: the test shows nothing";
    }
    ASSERT_TRUE(result.value) << result.error;
    EXPECT_EQ(*result.value, kNull);
    EXPECT_EQ(Eval("MACAddressString"), kFormatted) << "and the next call, with room, works";
}

TEST_F(StringViewsTest, NullStringIsViewedWithoutAHostCall) {
    for (auto settings : {Host(2011.0), Host(2013.03), Host(2013.03, {"PluginGetStringData"})}) {
        SCOPED_TRACE(settings.version.value_or(0));
        Load(macos::Machine{}, settings);
        EXPECT_EQ(Eval("MACAddressString"), kNull);
        EXPECT_EQ(HostLog(), Calls{});
    }
}

}  // namespace
