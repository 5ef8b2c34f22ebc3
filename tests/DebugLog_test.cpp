// The frame's diagnostic on the plugin's code linked into this test against our host: one line
// to the system log and the same line to standard error, the string's references given back.
#include "frame/DebugLog.h"

#include <gtest/gtest.h>

#include "frame/HostServices.h"
#include "frame/PluginEntry.h"
#include "host/HostStrings.h"
#include "host/Runtime.h"
#include "host/StringData.h"
#include "macos/model/CallLog.h"
#include "macos/interfaces/libSystem/SystemLog.h"

namespace {
using Lines = std::vector<std::string>;

TEST(DebugLogTest, OneLineToTheSystemLogAndToStandardError) {
    struct Case {
        const char* name;
        double version;
        const char* bytes;  // null: the null string
        uint32_t encoding;
        const char* expected;
        Lines calls;  // the text is copied into a block of its own, ended by a zero
    };
    const Lines logged = {"NSLog(\"%s\\n\")"};
    const Case cases[] = {
        {"UTF-8 text", 2013.03, "h\xC3\xA9llo", 0x08000100, "h\xC3\xA9llo", {"calloc(1, 10)", logged[0]}},
        {"Mac Roman text on an old host", 2011.0, "caf\x8E", 0, "caf\xC3\xA9", {"calloc(1, 9)", logged[0]}},
        {"bytes without encoding as Mac Roman", 2012.0, "\x8E", 0xFFFF, "\xC3\xA9", {"calloc(1, 6)", logged[0]}},
        {"a null string writes an empty line", 2013.03, nullptr, 0, "", logged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Reset({});
        REALPluginMain(reinterpret_cast<REALResolver>(&host::FirstResolver));
        rbversion = c.version;
        macos::TakeSystemLog();
        macos::TakeCalls();
        REALstring string = c.bytes ? REALstring(host::NewString(c.bytes, c.encoding)) : nullptr;
        testing::internal::CaptureStderr();
        DebugLog(string);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.expected) + "\n");
        EXPECT_EQ(macos::TakeSystemLog(), Lines{c.expected});
        EXPECT_EQ(macos::TakeCalls(), c.calls);
        if (string) {
            EXPECT_EQ(host::References(string), 1);
            host::Release(string);
        }
        EXPECT_EQ(host::LiveStrings(), Lines{});
        EXPECT_TRUE(host::LiveStringData().empty());
    }
}

}  // namespace
