// Tests of the plugin's own code linked into the test program (the objects the plugin is built
// from) against our host, for the frame functions no method reaches on its own. Each test binds
// a fresh host; tear-down fails the test when a host string or string-data record is left, the
// host saw misuse, or a Core Foundation object is left alive. Service slots stay bound for the
// life of the program, so lookups are left out of the calls a test compares.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/PluginEntry.h"
#include "host/HostStrings.h"
#include "host/Runtime.h"
#include "host/StringData.h"
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"

namespace testing_support {

class LinkedPluginTest : public ::testing::Test {
  protected:
    using Calls = std::vector<std::string>;

    void Host(const host::Settings& settings = {}) {
        host::Reset(settings);
        REALPluginMain(reinterpret_cast<REALResolver>(&host::FirstResolver));
        host::TakeLog();
    }
    void SetUp() override { Host(); }
    void TearDown() override {
        EXPECT_EQ(host::LiveStrings(), Calls{}) << "host strings left alive";
        EXPECT_TRUE(host::LiveStringData().empty()) << "string data records left undisposed";
        EXPECT_EQ(host::TakeMisuses(), Calls{}) << "host services misused";
        EXPECT_EQ(macos::LiveCFObjects(), Calls{}) << "Core Foundation objects left alive";
        EXPECT_EQ(macos::TakeCFMisuses(), Calls{}) << "Core Foundation misused";
    }
    // The service calls since the last look, without lookups and the loading of "LenB", which
    // happen only on the first use in this program.
    Calls ServiceCalls() {
        Calls calls;
        for (auto& line : host::TakeLog())
            if (line.rfind("lookup ", 0) != 0 && line.rfind("REALLoadGlobalMethod", 0) != 0)
                calls.push_back(line);
        return calls;
    }
};

}  // namespace testing_support
