// Loading the plugin into the host: the interface version agreed for each host version, the
// services looked up at load, the registered record and its rows.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/PluginFixture.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

class PluginEntryTest : public PluginTest {};

// The host version selects the interface version by lower limits that belong to the higher step:
// below 2012.0 gives 9, from 2012.0 gives 10, from 2013.0 gives 11 and from 2013.03 gives 12.
TEST_F(PluginEntryTest, InterfaceVersionFollowsTheHostVersion) {
    struct Case {
        const char* name;
        // An empty value stands for a host that does not offer REALGetRBVersion at all.
        std::optional<double> hostVersion;
        int32_t expected;
    };
    // std::nextafter yields the neighbouring double, so the rows on both sides of a limit tell "at
    // least" from "greater than". Every ordered comparison with NaN is false, so it must fall to
    // 9; a chain that asked "less than 2012.0" first would let it through to 12.
    const Case cases[] = {
        {"no REALGetRBVersion", std::nullopt, 9},
        {"NaN compares unordered", std::nan(""), 9},
        {"old host", 5.5, 9},
        {"just below 2012.0", std::nextafter(2012.0, 0.0), 9},
        {"2012.0", 2012.0, 10},
        {"2012.5", 2012.5, 10},
        {"just below 2013.0", std::nextafter(2013.0, 0.0), 10},
        {"2013.0", 2013.0, 11},
        {"2013.02", 2013.02, 11},
        {"just below 2013.03", std::nextafter(2013.03, 0.0), 11},
        {"exactly the double 2013.03", 2013.03, 12},
        {"just above 2013.03", std::nextafter(2013.03, 3000.0), 12},
        {"2019.1", 2019.1, 12},
        {"infinity", std::numeric_limits<double>::infinity(), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Settings settings;
        settings.version = c.hostVersion;
        Load(macos::Machine{}, settings);
        EXPECT_EQ(host::ReportedPluginVersion(), std::optional<int32_t>(c.expected));
        // An assertion that ends the test, because Module() on the next line needs a registered
        // module.
        ASSERT_TRUE(Registered());
        EXPECT_EQ(Module().words[0], c.expected) << "word 0 is the reported version";
    }
}

// The loading steps are written out here in place of Load, after which the log no longer shows
// what happened during loading. The machine and the host settings must be in place before the
// plugin's main runs, since it uses the host's services at once.
TEST_F(PluginEntryTest, LoadLooksUpItsServicesInOrder) {
    macos::InstallMachine({});
    host::Reset({});
    std::string error;
    auto plugin = host::LoadPlugin(SITQX_PLUGIN_PATH, true, error);
    ASSERT_TRUE(plugin) << error;
    host::RunPluginMain(*plugin);
    // The order carries dependencies. ResolverPPC comes from the first stage and serves the later
    // lookups, and the host version must be read before RegisterPluginVersion can be given the 12
    // that follows from it. Registering the module comes last.
    EXPECT_EQ(HostLog(), (Calls{"first-stage lookup ResolverPPC", "lookup RegisterPluginVersion",
                                "lookup REALGetRBVersion", "REALGetRBVersion()",
                                "RegisterPluginVersion(12)", "lookup PluginRegisterModule",
                                "PluginRegisterModule()"}));
    EXPECT_EQ(OSCalls(), Calls{}) << "loading asks the system nothing";
}

// Each row removes one service. Only the loss of ResolverPPC stops everything; without
// RegisterPluginVersion the module still registers but no version is reported, and without
// PluginRegisterModule the 12 has already been reported by the time registration fails.
TEST_F(PluginEntryTest, MissingServicesAtLoad) {
    struct Case {
        const char* name;
        const char* missing;
        bool registered;
        std::optional<int32_t> reported;
    };
    const Case cases[] = {
        {"no second-stage resolver: nothing bound or registered", "ResolverPPC", false, std::nullopt},
        {"no RegisterPluginVersion: the module still registers", "RegisterPluginVersion", true,
         std::nullopt},
        {"no PluginRegisterModule: unregistered, no crash", "PluginRegisterModule", false, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Settings settings;
        settings.missing = {c.missing};
        Load(macos::Machine{}, settings);
        EXPECT_EQ(Registered(), c.registered);
        EXPECT_EQ(host::ReportedPluginVersion(), c.reported);
    }
}

// The log must end after the one failed lookup: with no second-stage resolver there is nothing to
// ask for the remaining services, and going on would mean calling through a null pointer.
TEST_F(PluginEntryTest, WithoutSecondStageResolverNothingElseIsAsked) {
    host::Settings settings;
    settings.missing = {"ResolverPPC"};
    macos::InstallMachine({});
    host::Reset(settings);
    std::string error;
    auto plugin = host::LoadPlugin(SITQX_PLUGIN_PATH, true, error);
    ASSERT_TRUE(plugin) << error;
    host::RunPluginMain(*plugin);
    EXPECT_EQ(HostLog(), Calls{"first-stage lookup ResolverPPC"});
}

TEST_F(PluginEntryTest, InterfaceVersion9RegistersTheStaticDefinitionInTheLegacyLayout) {
    // Two ways lead to interface version 9: a host version below 2012.0, and a host that cannot
    // tell its version. Both must register the same shorter record.
    for (std::optional<double> version : {std::optional<double>(2011.4), std::optional<double>()}) {
        SCOPED_TRACE(version ? host::DoubleText(*version) : "no REALGetRBVersion");
        host::Settings settings;
        settings.version = version;
        Load(macos::Machine{}, settings);
        EXPECT_EQ(host::ReportedPluginVersion(), std::optional<int32_t>(9));
        ASSERT_TRUE(Registered());
        const host::Module& module = Module();
        Dl_info where = {};
        // dladdr finds the loaded object that contains an address and returns 0 when there is
        // none. A record built on the heap or the stack would fail here, and one in another
        // library would fail the path comparison below.
        ASSERT_NE(dladdr(module.address, &where), 0);
        EXPECT_EQ(std::string(where.dli_fname), plugin_.loadedPath);
        // The record has 12 words under interface version 9 and 16 under the later ones. This ends
        // the test on a mismatch, before single words are read by index.
        ASSERT_EQ(module.words.size(), 12u);
        EXPECT_EQ(module.words[0], 9);
        EXPECT_EQ(module.name, "SystemInformationTQX");
        // Word 3 holds the number of method rows, so it must agree with the rows the host actually
        // read.
        EXPECT_EQ(module.words[3], host::Word(module.methods.size()));
        EXPECT_FALSE(module.methods.empty());
        EXPECT_EQ(module.constants.size(), 3u);
    }
}

TEST_F(PluginEntryTest, RegisteredRecordIsTheStaticDefinition) {
    // One host version for each of the interface versions 10, 11 and 12, which all share the
    // 16-word layout.
    for (double version : {2012.0, 2013.0, 2013.03}) {
        SCOPED_TRACE(version);
        host::Settings settings;
        settings.version = version;
        Load(macos::Machine{}, settings);
        const host::Module& module = Module();
        Dl_info where = {};
        ASSERT_NE(dladdr(module.address, &where), 0);
        EXPECT_EQ(std::string(where.dli_fname), plugin_.loadedPath)
            << "the record handed over is the plugin's own static data";
        // Must hold before the words are indexed and before begin() + 6 is formed below; a shorter
        // record would put that iterator out of range.
        ASSERT_EQ(module.words.size(), 16u);
        EXPECT_EQ(module.name, "SystemInformationTQX");
        EXPECT_EQ(module.words[3], host::Word(module.methods.size()));
        EXPECT_NE(module.words[2], 0);
        // Word 5 counts the constant rows as word 3 counts the methods. Words 2 and 4, which stand
        // before these counts, must not be zero.
        EXPECT_EQ(module.words[5], 3);
        EXPECT_NE(module.words[4], 0);
        // Words 6 to 15, ten in all, must be zero.
        EXPECT_EQ(std::vector<host::Word>(module.words.begin() + 6, module.words.end()),
                  std::vector<host::Word>(10, 0))
            << "no properties, no fourth or fifth table, four zero words";
    }
}

// The 59 declarations in table order, as programs see them.
const char* const kDeclarations[] = {
    "BusSpeed as double", "CPUSpeed as double", "WindowsAero as boolean", "isLeopard as boolean",
    "isSnowLeopard as boolean", "isLion as boolean", "isMountainLion as boolean",
    "isMavericks as boolean", "isSyrah as boolean", "Is64bitWindows as boolean",
    "PhysicalRAM as double", "AvailableRAM as double", "LogicalRAM as double",
    "ShortUsername as string", "UserName as string", "ComputerName as string",
    "HostName as string", "DomainName as string", "OSVersionString as string", "OSName as string",
    "MacMajorVersion as integer", "MacMinorVersion as integer", "MacBugFixVersion as integer",
    "WinMajorVersion as integer", "WinMinorVersion as integer", "WinBuildNumber as integer",
    "WinPlatformId as integer", "WinServicePackMajor as integer", "WinServicePackMinor as integer",
    "WinSuiteMask as integer", "WinProductType as integer", "WinCSDVersion as string",
    "WinProductKey as string",
    "WinProductKey(path as string, name as string, keyStartIndex as integer = 52) as string",
    "MacSerialNumber as string", "MacModel as string", "MacUUID as string", "SystemFont as string",
    "MacVRAMSize as Int64", "MacHasHardwareAcceleratedCoreImage as boolean",
    "MACAddress as string", "MACAddressString as string",
    "ProcessorCount(mode as integer = 0) as integer", "isWindows2000 as Boolean",
    "isWindowsXP as Boolean", "isWindowsVista as Boolean", "isWindows7 as Boolean",
    "isWindows8 as Boolean", "isMacOSX as Boolean", "CPUBrandString as string",
    "HardDiscSerial as string", "MachineID as string", "_GetCPUName as string",
    "_CurrentProcessorSpeed as Integer", "_MaximumProcessorSpeed as Integer",
    "_MinimumProcessorSpeed as Integer", "_CPUSpeedHz as double", "_BusSpeed as Integer",
    "_CPUCount as Integer",
};

// Compares the registered table with kDeclarations row by row, so changing, adding or moving a
// method means changing that list as well. Other tests rely on positions too: the JSON listing
// test expects MachineID at index 51.
TEST_F(PluginEntryTest, AllMethodRowsInTheTableOrder) {
    Load(macos::Machine{});
    const host::Module& module = Module();
    std::vector<std::string> declarations;
    for (const auto& method : module.methods) {
        SCOPED_TRACE(method.declarationText);
        declarations.push_back(method.declarationText);
        EXPECT_TRUE(method.declaration) << "the host can parse it";
        EXPECT_NE(method.function, nullptr);
        // Words 1, 4 and 5 are 0 and word 3 is 4 in every row, whatever the method's arguments or
        // return type.
        EXPECT_EQ(method.row[1], 0);
        EXPECT_EQ(method.row[3], 4);
        EXPECT_EQ(method.row[4], 0);
        EXPECT_EQ(method.row[5], 0);
    }
    // Whole declarations are compared, not names, since WinProductKey occurs twice and differs
    // only in its parameters.
    EXPECT_EQ(declarations, std::vector<std::string>(std::begin(kDeclarations), std::end(kDeclarations)));
    EXPECT_EQ(module.words[3], 59);
}

TEST_F(PluginEntryTest, ConstantRowsNameTheProcessorCountModes) {
    Load(macos::Machine{});
    std::vector<std::string> declarations;
    for (const auto& constant : Module().constants) {
        declarations.push_back(constant.declarationText);
        // Word 0 is left out and the rest must be exactly four zeros, which also fixes a constant
        // row at five words.
        EXPECT_EQ(std::vector<host::Word>(constant.row.begin() + 1, constant.row.end()),
                  std::vector<host::Word>(4, 0));
    }
    EXPECT_EQ(declarations, (std::vector<std::string>{"kProcessorCountDefault = 0",
                                                      "kProcessorCountLogical = 1",
                                                      "kProcessorCountPhysical = 2"}));
}

// Two loads in one test must not share state. The first agrees on 10 for host version 2012.0 and
// the second on 12 with the default settings. The table-driven tests depend on this, as they call
// Load once per row and expect no trace of the row before.
TEST_F(PluginEntryTest, EachLoadStartsFresh) {
    host::Settings old;
    old.version = 2012.0;
    Load(macos::Machine{}, old);
    EXPECT_EQ(Module().words[0], 10);
    Load(macos::Machine{});
    EXPECT_EQ(Module().words[0], 12) << "a second load agrees anew, in its own copy of the record";
}

}  // namespace
