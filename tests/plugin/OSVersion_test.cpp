// OS name, version text, version numbers and release predicates through the built plugin, and the
// once-only fill of the version cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "tests/support/PluginFixture.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

// The selectors in the order the plugin asks for them. Comparing OSCalls() with this list checks
// order and count at once, so a query that is repeated, dropped or moved fails the test.
const Calls kVersionQueries = {"Gestalt('sys1')", "Gestalt('sys2')", "Gestalt('sys3')"};

// Each selector gets its own answer, so a test can let one query fail while the other two succeed.
macos::Machine Version(macos::GestaltAnswer major, macos::GestaltAnswer minor,
                       macos::GestaltAnswer bugFix) {
    return WithGestalt({{"sys1", major}, {"sys2", minor}, {"sys3", bugFix}});
}

macos::Machine Version(int32_t major, int32_t minor, int32_t bugFix) {
    return Version(Answer(major), Answer(minor), Answer(bugFix));
}

// The expected value carries the encoding 0x0600 along with the text. The command-line host prints
// strings with that encoding as ASCII.
host::Value Ascii(const std::string& text) { return host::StringValue{text, 0x0600}; }

class OSVersionTest : public PluginTest {};

// The text drops trailing zero parts: 10.4.0 gives "10.4" and 10.0.0 gives "10". A zero minor
// number stays when a bug-fix number follows, as in 10.0.4, since "10.4" would name another
// release.
TEST_F(OSVersionTest, VersionText) {
    struct Case {
        const char* name;
        macos::Machine machine;
        const char* expected;
    };
    // A failed query counts as 0 and does not stop the others, so 10, failure, 3 reads as 10.0.3.
    // The last row is the upper bound on length: INT32_MIN takes 11 characters, so three of them,
    // two dots and the 9 characters of "Mac OS X " make 44.
    const Case cases[] = {
        {"10.0.0 shows the major number alone", Version(10, 0, 0), "Mac OS X 10"},
        {"a bug-fix number brings the minor one", Version(10, 0, 4), "Mac OS X 10.0.4"},
        {"10.4.0", Version(10, 4, 0), "Mac OS X 10.4"},
        {"10.4.11", Version(10, 4, 11), "Mac OS X 10.4.11"},
        {"10.8.5", Version(10, 8, 5), "Mac OS X 10.8.5"},
        {"every query failed", Version(Fails(), Fails(), Fails()), "Mac OS X 0"},
        {"a failed sys2 between two that answer", Version(Answer(10), Fails(), Answer(3)),
         "Mac OS X 10.0.3"},
        {"negative numbers, the longest text", Version(INT32_MIN, INT32_MIN, INT32_MIN),
         "Mac OS X -2147483648.-2147483648.-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own load, because the plugin keeps the first version it reads and
        // would answer later rows with it.
        Load(c.machine);
        EXPECT_EQ(Eval("OSVersionString"), Ascii(c.expected));
        // All three selectors are asked in every row, even where the first one fails or the text
        // shows the major number alone.
        EXPECT_EQ(OSCalls(), kVersionQueries);
    }
}

// The predicates mean "this release or later", not "exactly this release". They hold for a major
// number above 10, or for major 10 with a minor number of at least 5, 6, 7, 8, 9 and 10 in the
// order of kPredicates. So 10.6.8 satisfies the first two, while 9.20.0 satisfies none, because
// its large minor number must not make up for the smaller major one.
TEST_F(OSVersionTest, NumbersAndPredicates) {
    const char* const kPredicates[] = {"isLeopard", "isSnowLeopard", "isLion",
                                       "isMountainLion", "isMavericks", "isSyrah"};
    struct Case {
        const char* name;
        macos::Machine machine;
        int32_t major, minor, bugFix;
        std::vector<bool> expected;  // in the order of kPredicates
    };
    // The length 6 has to match kPredicates. Vector equality compares sizes too, so adding a
    // predicate without widening these rows fails every case.
    const std::vector<bool> none(6, false), all(6, true);
    const Case cases[] = {
        {"10.4.11: none", Version(10, 4, 11), 10, 4, 11, none},
        {"10.5.0: Leopard only", Version(10, 5, 0), 10, 5, 0,
         {true, false, false, false, false, false}},
        // One row per release, so that two predicates bound to each other's function cannot
        // answer alike on every row.
        {"10.6.8: up to Snow Leopard", Version(10, 6, 8), 10, 6, 8,
         {true, true, false, false, false, false}},
        {"10.7.0: up to Lion", Version(10, 7, 0), 10, 7, 0, {true, true, true, false, false, false}},
        {"10.8.5: up to Mountain Lion", Version(10, 8, 5), 10, 8, 5,
         {true, true, true, true, false, false}},
        {"10.9.0: all but Syrah", Version(10, 9, 0), 10, 9, 0, {true, true, true, true, true, false}},
        {"10.10.0: all", Version(10, 10, 0), 10, 10, 0, all},
        {"11.0.0 is later than every 10.x", Version(11, 0, 0), 11, 0, 0, all},
        {"12.3.1", Version(12, 3, 1), 12, 3, 1, all},
        {"major 9 with a large minor", Version(9, 20, 0), 9, 20, 0, none},
        {"a negative minor", Version(10, -1, 0), 10, -1, 0, none},
        {"every query failed", Version(Fails(), Fails(), Fails()), 0, 0, 0, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.machine);
        std::vector<bool> answers;
        // std::get throws when the answer is not a boolean, so a predicate that returned an
        // integer or a string would fail here and not be converted.
        for (const char* predicate : kPredicates) answers.push_back(std::get<bool>(Eval(predicate)));
        EXPECT_EQ(answers, c.expected);
        EXPECT_EQ(Eval("MacMajorVersion"), host::Value(c.major));
        EXPECT_EQ(Eval("MacMinorVersion"), host::Value(c.minor));
        EXPECT_EQ(Eval("MacBugFixVersion"), host::Value(c.bugFix));
    }
}

// Any of the ten readers may be the first to need the version, so each gets a fresh load and must
// trigger the same complete fill, even one that needs a single number.
TEST_F(OSVersionTest, QueriesAskedOnceInOrderByWhicheverReaderComesFirst) {
    const char* const kReaders[] = {"OSVersionString", "MacMajorVersion", "MacMinorVersion",
                                    "MacBugFixVersion", "isLeopard", "isSnowLeopard", "isLion",
                                    "isMountainLion", "isMavericks", "isSyrah"};
    for (const char* first : kReaders) {
        SCOPED_TRACE(first);
        Load(Version(10, 6, 8));
        Eval(first);
        EXPECT_EQ(OSCalls(), kVersionQueries);
        // The machine changes beneath the loaded plugin, with no new Load. A reader that queried
        // again would leave calls in the log and see 10.9.1.
        macos::InstallMachine(Version(10, 9, 1));
        for (const char* reader : kReaders) Eval(reader);
        EXPECT_EQ(OSCalls(), Calls{}) << "the cache is never refreshed";
        // The empty call log shows that nothing was asked again; this shows that the kept numbers
        // are still those of the first machine.
        EXPECT_EQ(Eval("OSVersionString"), Ascii("Mac OS X 10.6.8"));
    }
}

// Eight threads race for the first read after a load. However they interleave, each must see the
// finished numbers and the system must be asked one set of queries.
TEST_F(OSVersionTest, FirstFillIsOnceAcrossThreads) {
    Load(Version(10, 7, 2));
    const host::Module& module = Module();
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<host::CallResult> results(8);
    // Even indexes ask isLion and odd ones MacMinorVersion, so both kinds of reader compete for
    // the fill. On 10.7.2 they must answer true and 7; a thread that read the cache too early
    // could see false or 0.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            results[i] = host::Evaluate(module, i % 2 ? "MacMinorVersion" : "isLion");
        });
    // All threads must be joined before the results or the call log are read, since nothing else
    // orders those reads after the writes.
    for (auto& thread : threads) thread.join();
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i].value) << results[i].error;
        EXPECT_EQ(*results[i].value, i % 2 ? host::Value(int32_t(7)) : host::Value(true));
    }
    // Three calls in all; if each thread filled the cache for itself there would be 24.
    EXPECT_EQ(OSCalls(), kVersionQueries);
}

TEST_F(OSVersionTest, NameAndFixedAnswersAskNothing) {
    Load(Version(10, 8, 0));
    EXPECT_EQ(Eval("OSName"), Ascii("Mac OS X"));
    EXPECT_EQ(Eval("isMacOSX"), host::Value(true));
    struct Case {
        const char* call;
        host::Value expected;
    };
    // The expected values fix the type as well as the content: boolean false, a 32-bit zero and a
    // null string are different answers. WinProductKey appears both without arguments and with two
    // or three, because the module declares it twice and both declarations must answer null.
    const Case cases[] = {
        {"WindowsAero", false}, {"Is64bitWindows", false},
        {"WinMajorVersion", int32_t(0)}, {"WinMinorVersion", int32_t(0)},
        {"WinBuildNumber", int32_t(0)}, {"WinPlatformId", int32_t(0)},
        {"WinServicePackMajor", int32_t(0)}, {"WinServicePackMinor", int32_t(0)},
        {"WinSuiteMask", int32_t(0)}, {"WinProductType", int32_t(0)},
        {"WinCSDVersion", host::NullString{}}, {"WinProductKey", host::NullString{}},
        {"WinProductKey(\"HKLM\\\\Software\", \"DigitalProductId\")", host::NullString{}},
        {"WinProductKey(\"path\", \"name\", -7)", host::NullString{}},
        {"isWindows2000", false}, {"isWindowsXP", false}, {"isWindowsVista", false},
        {"isWindows7", false}, {"isWindows8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Eval(c.call), c.expected);
    }
    EXPECT_EQ(OSCalls(), Calls{}) << "the version cache is not filled by these";
    // Here rfind with position 0 is a prefix test: it matches at the start of the line or not at
    // all.
    for (const auto& line : HostLog())
        EXPECT_TRUE(line.rfind("REALBuildString", 0) == 0 || line.rfind("REALSetStringEncoding", 0) == 0 ||
                    line.rfind("lookup REAL", 0) == 0)
            << line << ": only OSName builds a string";
}

// A host that fails to build the string must lead to a null string, for the constant name as well
// as for the composed version text.
TEST_F(OSVersionTest, StringsTheHostCannotBuildAreNull) {
    host::Settings settings;
    settings.failing = {"REALBuildString"};
    Load(Version(10, 8, 0), settings);
    EXPECT_EQ(Eval("OSName"), host::Value(host::NullString{}));
    EXPECT_EQ(Eval("OSVersionString"), host::Value(host::NullString{}));
}

// A failed lookup is not remembered but a successful one is, so a service that turns up later is
// still found.
TEST_F(OSVersionTest, AMissingBuildServiceIsAskedForOnEveryCall) {
    host::Settings settings;
    settings.missing = {"REALBuildString"};
    Load(Version(10, 8, 0), settings);
    EXPECT_EQ(Eval("OSName"), host::Value(host::NullString{}));
    EXPECT_EQ(Eval("OSName"), host::Value(host::NullString{}));
    // Two calls, two lookups: the null result of the first was not kept.
    EXPECT_EQ(HostLog(), (Calls{"lookup REALBuildString", "lookup REALBuildString"}));
    // The service appears while the plugin stays loaded, so the next call has to find it without a
    // new load.
    host::SetMissing("REALBuildString", false);
    EXPECT_EQ(Eval("OSName"), Ascii("Mac OS X"));
    EXPECT_EQ(Eval("OSName"), Ascii("Mac OS X"));
    auto log = HostLog();
    // The two failed lookups were read from the log above and are no longer in it. The single one
    // left belongs to the first of the two successful calls.
    EXPECT_EQ(std::count(log.begin(), log.end(), "lookup REALBuildString"), 1)
        << "found once, kept for the rest of the load";
}

}  // namespace
