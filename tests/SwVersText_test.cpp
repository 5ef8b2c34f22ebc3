// sw_vers output as the version selectors, in the forms Mac OS X and macOS print it.
#include "macos/sources/described/formats/SwVersText.h"

#include <gtest/gtest.h>

#include "macos/sources/described/formats/MachineFile.h"

namespace {
using namespace macos::described;

// The expected facts pass through ReadMachineFile and WriteMachineFile before they are compared,
// so the layout of the literals does not matter, only the facts in them.
TEST(SwVersTextTest, ProductVersion) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // a machine file
        size_t warningLine;    // 0: none
    };
    // sysv is the version in BCD, two digits for the major number and one for each other part:
    // 10.6.6 is 0x1066, or 4198. A part above 9 is held at 9, so 10.4.11 gives 0x1049, or 4169,
    // while sys3 still says 11. Version 14.4.1 gets no sysv at all.
    const Case cases[] = {
        {"Mac OS X 10.6.6", "ProductName:\tMac OS X\nProductVersion:\t10.6.6\nBuildVersion:\t10J3210\n",
         R"({"gestalt": {"sys1": 10, "sys2": 6, "sys3": 6, "sysv": 4198}})", 0},
        {"a release without a bug-fix number", "ProductName:\tMac OS X\r\nProductVersion:\t10.7\r\n",
         R"({"gestalt": {"sys1": 10, "sys2": 7, "sys3": 0, "sysv": 4208}})", 0},
        {"10.4.11 answers 9 in BCD", "ProductName:    Mac OS X\nProductVersion: 10.4.11\n",
         R"({"gestalt": {"sys1": 10, "sys2": 4, "sys3": 11, "sysv": 4169}})", 0},
        {"macOS with two tabs", "ProductName:\t\tmacOS\nProductVersion:\t\t14.4.1\nBuildVersion:\t\t23E224\n",
         R"({"gestalt": {"sys1": 14, "sys2": 4, "sys3": 1}})", 0},
        {"a version that cannot be read", "ProductName:\tMac OS X\nProductVersion:\tten\n", "{}", 2},
        {"a line of another form", "ProductName:\tMac OS X\nProductVersion:\t10.5.8\n(cut here)\n",
         R"({"gestalt": {"sys1": 10, "sys2": 5, "sys3": 8, "sysv": 4184}})", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LooksLikeSwVers(c.text));
        Imported read = ReadSwVers(c.text);
        Imported expected = ReadMachineFile(c.expected);
        EXPECT_EQ(WriteMachineFile(read.machine), WriteMachineFile(expected.machine));
        // Lines count from 1, which leaves 0 free to mean no warning.
        if (c.warningLine) {
            ASSERT_EQ(read.warnings.size(), 1u);
            EXPECT_EQ(read.warnings[0].line, c.warningLine);
        } else {
            EXPECT_TRUE(read.warnings.empty());
            EXPECT_EQ(read.versionOrigin, VersionOrigin::ProductVersion);
        }
    }
    EXPECT_FALSE(LooksLikeSwVers("hw.ncpu: 2\n"));
    // A build number without a product name or version is not enough to be recognised.
    EXPECT_FALSE(LooksLikeSwVers("BuildVersion:\t10J3210\n"));
}

}  // namespace
