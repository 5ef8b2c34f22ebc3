// The processor methods on described machines: the crossed count modes, clocks with their
// fallbacks and unsigned hertz, the names of processor types, the pass-through figures, and the
// exact queries each one makes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "tests/support/Commands.h"
#include "tests/support/PluginFixture.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

// Builds a machine that knows nothing but the given integer sysctls. A name left out of the map
// makes its query fail, so an empty map describes a machine where each of the counts is unknown.
macos::Machine WithSysctl(std::map<std::string, macos::SInt32> integers) {
    macos::Machine machine;
    machine.sysctlIntegers = std::move(integers);
    return machine;
}

// The two helpers differ only in the encoding number stored beside the text. CPUBrandString is
// expected with this one and _GetCPUName with the other, so an expected value states the encoding
// as well as the characters.
host::Value Ascii(const std::string& text) { return host::StringValue{text, 0x0600}; }
host::Value MacRoman(const std::string& text) { return host::StringValue{text, 0}; }

// The query made by number is answered from the "hw.ncpu" entry of a described machine, while the
// two below are made by name. The log therefore tells which of the three counts was asked for,
// even where the results are equal.
const Calls kByNumber = {"sysctl({6, 3}, 4)"};
const Calls kPhysical = {"sysctlbyname(\"hw.physicalcpu\", 4)"};
const Calls kLogical = {"sysctlbyname(\"hw.logicalcpu\", 4)"};

// One evaluation on one machine. The calls are the whole log in order, so a query too many, or two
// in the wrong order, fails the case just as a missing one does.
struct Case {
    const char* name;
    macos::Machine machine;
    const char* call;
    host::Value expected;
    Calls calls;
};

class ProcessorTest : public PluginTest {
  public:
    // The machine is loaded anew for each case, and the log is read only after the evaluation that
    // fills it. The log is compared as a whole, so calls of an earlier case must not remain in it.
    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        Load(c.machine);
        EXPECT_EQ(Eval(c.call), c.expected);
        EXPECT_EQ(OSCalls(), c.calls);
    }
};

// Pins which count each mode gives and what a failure gives. Modes other than 1 and 2 take the
// query by number and give 1 if it fails; modes 1 and 2 give 0 and try nothing else.
TEST_F(ProcessorTest, CountModesCrossAsTheyAlwaysHave) {
    // Three different counts, so that a mode answering with another mode's count cannot pass.
    const auto full = WithSysctl({{"hw.ncpu", 8}, {"hw.physicalcpu", 4}, {"hw.logicalcpu", 16}});
    const auto none = WithSysctl({});
    const Case cases[] = {
        {"no mode is mode 0: the processor count", full, "ProcessorCount", int32_t(8), kByNumber},
        {"mode 0", full, "ProcessorCount(0)", int32_t(8), kByNumber},
        {"mode 1, kProcessorCountLogical, is the physical count", full, "ProcessorCount(1)",
         int32_t(4), kPhysical},
        {"mode 2, kProcessorCountPhysical, is the logical count", full, "ProcessorCount(2)",
         int32_t(16), kLogical},
        {"mode 3 is mode 0", full, "ProcessorCount(3)", int32_t(8), kByNumber},
        {"mode -1 is mode 0", full, "ProcessorCount(-1)", int32_t(8), kByNumber},
        {"the lowest mode is mode 0", full, "ProcessorCount(-2147483648)", int32_t(8), kByNumber},
        {"a count of 0 is an answer, not a failure", WithSysctl({{"hw.ncpu", 0}}), "ProcessorCount",
         int32_t(0), kByNumber},
        {"failing sysctl: 1", none, "ProcessorCount(0)", int32_t(1), kByNumber},
        {"failing sysctl in mode 3: 1", none, "ProcessorCount(3)", int32_t(1), kByNumber},
        {"failing sysctl in mode -1: 1", none, "ProcessorCount(-1)", int32_t(1), kByNumber},
        {"unknown physical count: the preset 0", none, "ProcessorCount(1)", int32_t(0), kPhysical},
        {"unknown logical count: the preset 0", none, "ProcessorCount(2)", int32_t(0), kLogical},
        {"mode 1 does not fall back to the processor count", WithSysctl({{"hw.ncpu", 8}}),
         "ProcessorCount(1)", int32_t(0), kPhysical},
    };
    for (const auto& c : cases) Run(c);
}

// Ties the declared constants to the behaviour behind them. The declarations are compared as a
// list, so their order counts too, and the two evaluations then show what the values 1 and 2
// select.
TEST_F(ProcessorTest, ModeConstantsAreRegisteredAsTheyAlwaysWere) {
    Load(WithSysctl({{"hw.physicalcpu", 4}, {"hw.logicalcpu", 16}}));
    std::vector<std::string> constants;
    for (const auto& constant : Module().constants) constants.push_back(constant.declarationText);
    EXPECT_EQ(constants, (std::vector<std::string>{"kProcessorCountDefault = 0",
                                                   "kProcessorCountLogical = 1",
                                                   "kProcessorCountPhysical = 2"}));
    EXPECT_EQ(Eval("ProcessorCount(1)"), host::Value(int32_t(4)));
    EXPECT_EQ(Eval("ProcessorCount(2)"), host::Value(int32_t(16)));
}

// The first selector of each pair is a signed number that is multiplied by 1,000,000: 1800 gives
// 1.8e9, and 0xFFFFFFFF is -1 and gives -1e6. The second is asked only if the first fails and is
// taken unscaled and unsigned, so 0x80000000 gives 2147483648.0. When both fail the result is
// -1.0. _BusSpeed stands apart: it asks only bclk and gives an int32_t, so the same 0x80000000
// comes out as INT32_MIN.
TEST_F(ProcessorTest, Clocks) {
    // The lists with one call prove that the fallback was not consulted. The lists with two also
    // fix the order, the scaled selector first.
    const Calls mclk = {"Gestalt('mclk')"}, mclkPclk = {"Gestalt('mclk')", "Gestalt('pclk')"};
    const Calls bclm = {"Gestalt('bclm')"}, bclmBclk = {"Gestalt('bclm')", "Gestalt('bclk')"};
    const Calls bclk = {"Gestalt('bclk')"};
    // A selector missing from the map fails just as one given Fails() does, and both forms appear
    // here. Where the first selector answers, the second often holds an unlikely value such as 7,
    // which would show at once if it were used.
    const Case cases[] = {
        {"mclk scaled, pclk not asked", WithGestalt({{"mclk", Answer(1800)}, {"pclk", Answer(7)}}),
         "CPUSpeed", 1.8e9, mclk},
        {"_CPUSpeedHz computes the same",
         WithGestalt({{"mclk", Answer(1800)}, {"pclk", Answer(7)}}), "_CPUSpeedHz", 1.8e9, mclk},
        {"mclk is signed", WithGestalt({{"mclk", Answer(0xFFFFFFFF)}}), "CPUSpeed", -1e6, mclk},
        {"pclk unscaled when mclk fails",
         WithGestalt({{"mclk", Fails()}, {"pclk", Answer(1250000000)}}), "CPUSpeed", 1.25e9,
         mclkPclk},
        {"pclk of 2^31 stays positive",
         WithGestalt({{"mclk", Fails()}, {"pclk", Answer(0x80000000)}}), "CPUSpeed", 2147483648.0,
         mclkPclk},
        {"pclk of 2.5 GHz stays positive in _CPUSpeedHz",
         WithGestalt({{"mclk", Fails(-1)}, {"pclk", Answer(2500000000)}}), "_CPUSpeedHz", 2.5e9,
         mclkPclk},
        {"largest pclk", WithGestalt({{"pclk", Answer(0xFFFFFFFF)}}), "CPUSpeed", 4294967295.0,
         mclkPclk},
        {"no processor clock", WithGestalt({}), "CPUSpeed", -1.0, mclkPclk},
        {"bclm scaled, bclk not asked", WithGestalt({{"bclm", Answer(167)}, {"bclk", Answer(1)}}),
         "BusSpeed", 1.67e8, bclm},
        {"bclk unscaled when bclm fails", WithGestalt({{"bclk", Answer(133333333)}}), "BusSpeed",
         133333333.0, bclmBclk},
        {"bclk of 2^31 stays positive", WithGestalt({{"bclk", Answer(0x80000000)}}), "BusSpeed",
         2147483648.0, bclmBclk},
        {"no bus clock", WithGestalt({{"bclm", Fails()}, {"bclk", Fails()}}), "BusSpeed", -1.0,
         bclmBclk},
        {"_BusSpeed never asks bclm",
         WithGestalt({{"bclm", Answer(167)}, {"bclk", Answer(166000000)}}), "_BusSpeed",
         int32_t(166000000), bclk},
        {"_BusSpeed keeps the response as it is", WithGestalt({{"bclk", Answer(0x80000000)}}),
         "_BusSpeed", int32_t(INT32_MIN), bclk},
        {"_BusSpeed without bclk, even with bclm", WithGestalt({{"bclm", Answer(167)}}),
         "_BusSpeed", int32_t(-1), bclk},
    };
    for (const auto& c : cases) Run(c);
}

// These methods hand over what the system call returns, with no scaling and no check: 1000 stays
// 1000, where CPUSpeed would multiply its megahertz.
TEST_F(ProcessorTest, ProcessorServicesPassThrough) {
    macos::Machine machine;
    machine.mpProcessors = 2;
    machine.currentProcessorMHz = 1000;
    machine.maximumProcessorMHz = 1250;
    // A negative figure shows that the value is not taken for a failure or clamped to 0.
    machine.minimumProcessorMHz = -1;
    // A machine with nothing set reports 0 for these figures, not the -1 that the clock methods
    // give for an unknown speed.
    const macos::Machine none;
    const Case cases[] = {
        {"processor count", machine, "_CPUCount", int32_t(2), {"MPProcessors()"}},
        {"current speed, in MHz as given", machine, "_CurrentProcessorSpeed", int32_t(1000),
         {"CurrentProcessorSpeed()"}},
        {"maximum speed", machine, "_MaximumProcessorSpeed", int32_t(1250),
         {"MaximumProcessorSpeed()"}},
        {"minimum speed, even a negative one", machine, "_MinimumProcessorSpeed", int32_t(-1),
         {"MinimumProcessorSpeed()"}},
        {"no processor count", none, "_CPUCount", int32_t(0), {"MPProcessors()"}},
        {"no current speed", none, "_CurrentProcessorSpeed", int32_t(0),
         {"CurrentProcessorSpeed()"}},
    };
    for (const auto& c : cases) Run(c);
}

// Both methods look up the same code but differ in encoding and in the wording for an unknown one.
// That wording prints the code as a signed decimal, so 0xFFFFFFFF reads -1. A failing query gives
// a null string, not the unknown text.
TEST_F(ProcessorTest, ProcessorNames) {
    // Holds two expectations for one machine, which Case, with its single call, cannot.
    struct NameCase {
        const char* name;
        macos::GestaltAnswer cput;
        host::Value brand;    // CPUBrandString
        host::Value cpuName;  // _GetCPUName
    };
    // The code 258 is 0x102, which falls between the rows 0x101 and 0x103, so a lookup that
    // settled for the nearest row would fail here.
    const NameCase cases[] = {
        {"G5 (970)", Answer(0x139), Ascii("PowerPC G5 (970)"), MacRoman("PowerPC G5 (970)")},
        {"the first row", Answer(0x101), Ascii("PowerPC 601"), MacRoman("PowerPC 601")},
        {"the last row", Answer(0x144), Ascii("PowerPC G5 (970MP)"),
         MacRoman("PowerPC G5 (970MP)")},
        {"7447a", Answer(0x113), Ascii("PowerPC G4 (7447a)"), MacRoman("PowerPC G4 (7447a)")},
        {"750FX", Answer(0x120), Ascii("PowerPC G3 (750FX)"), MacRoman("PowerPC G3 (750FX)")},
        {"a code between rows", Answer(258), Ascii("Unknown PowerPC CPU ID: 258"),
         MacRoman("Unknown CPU ID: 258")},
        {"all 32 bits set", Answer(0xFFFFFFFF), Ascii("Unknown PowerPC CPU ID: -1"),
         MacRoman("Unknown CPU ID: -1")},
        {"the longest number", Answer(0x80000000), Ascii("Unknown PowerPC CPU ID: -2147483648"),
         MacRoman("Unknown CPU ID: -2147483648")},
        {"zero", Answer(0), Ascii("Unknown PowerPC CPU ID: 0"), MacRoman("Unknown CPU ID: 0")},
        {"no processor type", Fails(), host::NullString{}, host::NullString{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(WithGestalt({{"cput", c.cput}}));
        EXPECT_EQ(Eval("CPUBrandString"), c.brand);
        EXPECT_EQ(Eval("_GetCPUName"), c.cpuName);
        // Two identical entries: each method asks for itself, and the second does not reuse the
        // answer the first one got.
        EXPECT_EQ(OSCalls(), (Calls{"Gestalt('cput')", "Gestalt('cput')"}));
    }
}

// Every row of the table, for both methods: a row moved to another code shows here.
TEST_F(ProcessorTest, EveryProcessorName) {
    struct Row {
        int64_t code;
        const char* name;
    };
    // A copy of the expected table, kept apart from the plugin's own. A new processor name must be
    // added here as well, or the loop below will expect the unknown text for its code if it lies
    // from 0x100 to 0x145.
    const Row rows[] = {
        {0x101, "PowerPC 601"},        {0x103, "PowerPC 603"},         {0x104, "PowerPC 604"},
        {0x106, "PowerPC 603e"},       {0x107, "PowerPC 603ev"},       {0x108, "PowerPC G3 (750)"},
        {0x109, "PowerPC 604e"},       {0x10A, "PowerPC 604ev"},       {0x10C, "PowerPC G4 (7400)"},
        {0x110, "PowerPC G4 (7450)"},  {0x111, "PowerPC G4 (7460/7455)"},
        {0x112, "PowerPC G4 (7447)"},  {0x113, "PowerPC G4 (7447a)"},  {0x120, "PowerPC G3 (750FX)"},
        {0x139, "PowerPC G5 (970)"},   {0x13C, "PowerPC G5 (970FX)"},  {0x144, "PowerPC G5 (970MP)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Load(WithGestalt({{"cput", Answer(row.code)}}));
        EXPECT_EQ(Eval("CPUBrandString"), Ascii(row.name));
        EXPECT_EQ(Eval("_GetCPUName"), MacRoman(row.name));
    }
    // The codes around and between the rows name no processor.
    for (int64_t code = 0x100; code <= 0x145; ++code) {
        // The range starts one code before the first row and ends one after the last, so both
        // edges of the table are covered along with the gaps.
        bool named = false;
        for (const auto& row : rows) named = named || row.code == code;
        if (named) continue;
        SCOPED_TRACE(code);
        Load(WithGestalt({{"cput", Answer(code)}}));
        // The number is expected in decimal although the rows are written in hexadecimal: 0x100
        // must read 256.
        EXPECT_EQ(Eval("CPUBrandString"), Ascii("Unknown PowerPC CPU ID: " + std::to_string(code)));
        EXPECT_EQ(Eval("_GetCPUName"), MacRoman("Unknown CPU ID: " + std::to_string(code)));
    }
}

TEST_F(ProcessorTest, NamesTheHostCannotBuildAreNull) {
    host::Settings settings;
    // Makes the host's string building fail by name. The code 258 has no row, so the text would
    // have to be composed with its number, and both methods must then give a null string instead
    // of an empty or partial one.
    settings.failing = {"REALBuildString"};
    Load(WithGestalt({{"cput", Answer(258)}}), settings);
    EXPECT_EQ(Eval("CPUBrandString"), host::Value(host::NullString{}));
    EXPECT_EQ(Eval("_GetCPUName"), host::Value(host::NullString{}));
}

// nproc counts only the processors this process may run on; the online count is getconf's.
TEST_F(ProcessorTest, LiveMachineCountsTheOnlineProcessors) {
    // Runs against the real machine, so the expected values come from the system itself and only
    // relations that hold on any machine are checked.
    LoadLive();
    auto online = CommandOutput("getconf _NPROCESSORS_ONLN");
    if (!online) GTEST_SKIP() << "getconf is not available";
    // The output may end in a newline; std::stoi stops after the digits.
    int32_t logical = std::stoi(*online);
    EXPECT_EQ(Eval("ProcessorCount(2)"), host::Value(logical));
    EXPECT_EQ(Eval("ProcessorCount"), host::Value(logical));
    EXPECT_EQ(Eval("_CPUCount"), host::Value(logical));
    auto physical = std::get<int32_t>(Eval("ProcessorCount(1)"));
    // 0 is allowed because it is what mode 1 gives when the physical count is unknown.
    EXPECT_GE(physical, 0);
    EXPECT_LE(physical, logical);
    auto speed = std::get<double>(Eval("CPUSpeed"));
    // -1.0 is the exact result for a machine without a known clock, so comparing a double with ==
    // is sound here. Any other result must be a positive speed.
    EXPECT_TRUE(speed == -1.0 || speed > 0.0) << speed;
}

}  // namespace
