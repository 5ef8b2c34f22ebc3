// Lazy binding of host services, on the plugin's code linked into this test: a missing service is
// looked up again on every call and answers its missing-service value; a found one is kept and
// never looked up again. The binding state is process-wide, so it is exercised in one test.
#include "frame/HostServices.h"

#include <gtest/gtest.h>

#include "frame/PluginEntry.h"
#include "host/HostStrings.h"
#include "host/Runtime.h"

namespace {
using Calls = std::vector<std::string>;

TEST(HostServicesTest, MissingServicesAreAskedForAgainAndFoundOnesKept) {
    host::Settings settings;
    settings.missing = {"REALLockString", "REALGetStringEncoding", "REALConvertString",
                        "REALBuildString"};
    host::Reset(settings);
    REALPluginMain(reinterpret_cast<REALResolver>(&host::FirstResolver));
    host::TakeLog();
    auto string = REALstring(host::NewString("abc", 0x0600));

    REALLockString(string);
    REALLockString(string);
    EXPECT_EQ(REALGetStringEncoding(string), 0u);
    EXPECT_EQ(REALConvertString(string, 0x08000100), nullptr);
    EXPECT_EQ(originalREALBuildString("x", 1), nullptr);
    EXPECT_EQ(host::TakeLog(), (Calls{"lookup REALLockString", "lookup REALLockString",
                                      "lookup REALGetStringEncoding", "lookup REALConvertString",
                                      "lookup REALBuildString"}));
    EXPECT_EQ(host::References(string), 1);

    host::SetMissing("REALLockString", false);
    host::SetMissing("REALGetStringEncoding", false);
    REALLockString(string);
    REALLockString(string);
    EXPECT_EQ(REALGetStringEncoding(string), 0x0600u);
    EXPECT_EQ(REALGetStringEncoding(string), 0x0600u);
    EXPECT_EQ(host::TakeLog(),
              (Calls{"lookup REALLockString", "REALLockString(s1)", "REALLockString(s1)",
                     "lookup REALGetStringEncoding", "REALGetStringEncoding(s1) -> 0x0600",
                     "REALGetStringEncoding(s1) -> 0x0600"}));
    EXPECT_EQ(host::References(string), 3);

    host::SetMissing("REALLockString", true);
    REALLockString(string);
    EXPECT_EQ(host::TakeLog(), Calls{"REALLockString(s1)"}) << "a bound service stays bound";
    host::ResetStrings();
}

}  // namespace
