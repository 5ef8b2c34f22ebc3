// The system log of the Mac OS services: entries formatted by the format's text, one per call,
// the line break that ends an entry not kept.
#include "macos/interfaces/libSystem/SystemLog.h"

#include <gtest/gtest.h>

#include "macos/model/CallLog.h"

namespace {
using Lines = std::vector<std::string>;

TEST(SystemLogTest, EntriesInOrder) {
    macos::TakeSystemLog();
    macos::TakeCalls();
    macos::NSLog(macos::CFSTR("%s\n"), "first");
    macos::NSLog(macos::CFSTR("%d of %s"), 2, "two");
    macos::NSLog(macos::CFSTR("%s\n"), "");
    macos::NSLog(macos::CFSTR("two lines\n\n"));
    EXPECT_EQ(macos::TakeSystemLog(), (Lines{"first", "2 of two", "", "two lines\n"}));
    EXPECT_EQ(macos::TakeSystemLog(), Lines{});
    EXPECT_EQ(macos::TakeCalls(), (Lines{"NSLog(\"%s\\n\")", "NSLog(\"%d of %s\")", "NSLog(\"%s\\n\")",
                                        "NSLog(\"two lines\\n\\n\")"}));
}

}  // namespace
