// The binding of fontconfig: against stand-in libraries that check the calls made and that
// everything made is destroyed, against missing libraries and symbols, and against this
// machine's library compared with fc-match, where both are present.
#include "macos/sources/live/Fontconfig.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/Commands.h"

namespace {
using macos::live::Fontconfig;

// The steering and the ledger of the stand-in library, reached through its own handle.
class FakeLibrary {
  public:
    // The tests open the same path here and in the Fontconfig under test. The dynamic linker loads
    // one library for both, so the counters read through this handle are those that the binding's
    // calls change. RTLD_NOW makes an unresolved symbol fail here and not at a later call.
    FakeLibrary() : handle_(dlopen(SITQX_FAKE_FONTCONFIG, RTLD_NOW | RTLD_LOCAL)) {
        // After a failed load the function pointers stay null, so Ready() answers false.
        if (!handle_) return;
        behave_ = reinterpret_cast<void (*)(int)>(dlsym(handle_, "FakeFontconfigBehave"));
        live_ = reinterpret_cast<int (*)()>(dlsym(handle_, "FakeFontconfigLive"));
        liveConfigs_ = reinterpret_cast<int (*)()>(dlsym(handle_, "FakeFontconfigLiveConfigs"));
        loads_ = reinterpret_cast<int (*)()>(dlsym(handle_, "FakeFontconfigLoads"));
        outdate_ = reinterpret_cast<void (*)()>(dlsym(handle_, "FakeFontconfigOutdate"));
    }
    ~FakeLibrary() {
        if (handle_) dlclose(handle_);
    }
    // The methods below call their pointers unchecked, so each test asserts Ready() before using
    // them.
    bool Ready() const { return behave_ && live_ && liveConfigs_ && loads_ && outdate_; }
    void Behave(int how) const { behave_(how); }
    int Live() const { return live_(); }
    // Patterns alive: every call destroys what it made, but the configuration it keeps.
    int LivePatterns() const { return live_() - liveConfigs_(); }
    int LiveConfigs() const { return liveConfigs_(); }
    int Loads() const { return loads_(); }
    void Outdate() const { outdate_(); }

  private:
    void* handle_;
    void (*behave_)(int) = nullptr;
    int (*live_)() = nullptr;
    int (*liveConfigs_)() = nullptr;
    int (*loads_)() = nullptr;
    void (*outdate_)() = nullptr;
};

// One binding runs through all the cases, so the configuration loaded by the first can serve the
// later ones. That makes the order of the cases matter.
TEST(FontconfigTest, MatchesThroughTheLibrary) {
    FakeLibrary fake;
    ASSERT_TRUE(fake.Ready());
    Fontconfig fontconfig(SITQX_FAKE_FONTCONFIG);
    ASSERT_TRUE(fontconfig.Bound()) << fontconfig.Error();
    EXPECT_EQ(fontconfig.Error(), "");
    struct Case {
        const char* name;
        int behaviour;
        std::string pattern;
        std::optional<std::string> expected;
        bool outdated;  // the kept configuration is out of date, so it is loaded again
    };
    const Case cases[] = {
        {"the family, as UTF-8", 0, "sans-serif", "Fake Sans \xC3\xA9", false},
        {"a pattern the library does not match", 0, "serif", std::nullopt, false},
        {"no configuration", 1, "sans-serif", std::nullopt, true},
        {"no match", 2, "sans-serif", std::nullopt, false},
        {"a match without a family", 3, "sans-serif", std::nullopt, false},
        {"a match with an empty family", 4, "sans-serif", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Behave(c.behaviour);
        // A configuration kept from an earlier case would be used again and the failing load never
        // reached. Outdating it forces the load that behaviour 1 makes fail.
        if (c.outdated) fake.Outdate();
        EXPECT_EQ(fontconfig.MatchFamily(c.pattern), c.expected);
        EXPECT_EQ(fake.LivePatterns(), 0) << "patterns left alive";
        // The bound is not an exact count, because after a failed load there may be no
        // configuration to keep.
        EXPECT_LE(fake.LiveConfigs(), 1) << "one configuration kept at most";
    }
    // The behaviour is set inside the library and outlasts the loop, so it is put back to the one
    // that matches.
    fake.Behave(0);
}

TEST(FontconfigTest, TheConfigurationIsKeptWhileItIsUpToDate) {
    FakeLibrary fake;
    ASSERT_TRUE(fake.Ready());
    fake.Behave(0);
    // The library counts loads for as long as it stays in memory, so only the difference from this
    // starting value is compared.
    const int loadsBefore = fake.Loads();
    {
        // The inner block destroys the binding before the last check. `fake` still holds the
        // library open then, so its ledger can be read, and it must show that the kept
        // configuration went too.
        Fontconfig fontconfig(SITQX_FAKE_FONTCONFIG);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(fontconfig.MatchFamily("sans-serif"), "Fake Sans \xC3\xA9");
        EXPECT_EQ(fake.Loads() - loadsBefore, 1) << "loaded once while nothing changed";
        fake.Outdate();
        EXPECT_EQ(fontconfig.MatchFamily("sans-serif"), "Fake Sans \xC3\xA9");
        EXPECT_EQ(fake.Loads() - loadsBefore, 2) << "loaded again once out of date";
        EXPECT_EQ(fake.LiveConfigs(), 1) << "the old configuration destroyed";
    }
    EXPECT_EQ(fake.Live(), 0) << "nothing left once the binding goes";
}

TEST(FontconfigTest, SeveralThreadsAtOnce) {
    FakeLibrary fake;
    ASSERT_TRUE(fake.Ready());
    fake.Behave(0);
    Fontconfig fontconfig(SITQX_FAKE_FONTCONFIG);
    std::vector<std::thread> threads;
    // The vector has its full size before a thread starts and each thread writes only its own
    // element, so the counts need no lock. `t` is captured by value because the loop goes on
    // changing it.
    std::vector<int> matched(4, 0);
    for (size_t t = 0; t < matched.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                if (fontconfig.MatchFamily("sans-serif") == "Fake Sans \xC3\xA9") ++matched[t];
        });
    // The counts may be read only after every thread has been joined.
    for (auto& thread : threads) thread.join();
    // A thread that got one wrong or empty answer in its 200 calls would show 199 here.
    EXPECT_EQ(matched, std::vector<int>(4, 200));
    EXPECT_EQ(fake.LivePatterns(), 0);
}

TEST(FontconfigTest, WhatCannotBeBoundMatchesNothing) {
    struct Case {
        const char* name;
        std::string library;
        std::string errorStart;
    };
    const Case cases[] = {
        {"no such library", "/nonexistent/libfontconfig.so.1",
         "cannot load /nonexistent/libfontconfig.so.1: "},
        {"a library without FcFontMatch", SITQX_FAKE_FONTCONFIG_PARTIAL,
         std::string(SITQX_FAKE_FONTCONFIG_PARTIAL) + " has no FcFontMatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fontconfig fontconfig(c.library);
        EXPECT_FALSE(fontconfig.Bound());
        // rfind from position 0 can only find the text at the very start, so this is a test of the
        // prefix. What follows "cannot load ...: " is left open, and is printed if the check
        // fails.
        EXPECT_EQ(fontconfig.Error().rfind(c.errorStart, 0), 0u) << fontconfig.Error();
        EXPECT_EQ(fontconfig.MatchFamily("sans-serif"), std::nullopt);
    }
}

TEST(FontconfigTest, ThisMachineAgreesWithFcMatch) {
    const Fontconfig& system = Fontconfig::System();
    if (!system.Bound()) {
        // A leg without the library for its architecture (the emulated one): no font at all.
        EXPECT_EQ(system.MatchFamily("sans-serif"), std::nullopt);
        GTEST_SKIP() << system.Error();
    }
    auto expected = testing_support::CommandOutput("fc-match -f '%{family[0]}' sans-serif");
    if (!expected) GTEST_SKIP() << "fc-match is not installed";
    EXPECT_EQ(system.MatchFamily("sans-serif"), expected);
    EXPECT_EQ(&Fontconfig::System(), &system) << "bound once for the process";
}

}  // namespace
