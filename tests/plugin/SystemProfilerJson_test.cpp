// `system_profiler -json` reports through the built plugin-host: the MacBook Pro 8,3's `.spx`
// (tests/captures/) written as JSON answers every method as the `.spx` does, and small made-up
// reports answer what they state; a JSON object of neither a report's nor a machine file's keys
// is refused on its own and passed over in a folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"
#include "tests/support/ReportJson.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace testing_support;

// Runs plugin-host on report files written into a temporary folder and compares what it prints and
// its exit status. The first test takes its expected answers from a second run over the `.spx`
// capture, the second from literal text in a table, and the third from a folder holding the same
// capture alone. The tests share only this capture name and the support helpers; each makes its
// own folder, so they can run in any order.
const char kSpx[] = "macbookpro8-3_10.6.6_system_profiler.spx";

// The JSON is made from the capture at run time, so both runs describe the same machine and no
// expected answers need to be kept here.
TEST(SystemProfilerJsonCommandTest, TheCaptureAsJsonAnswersAsItsSpx) {
    const TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string json = folder.Write("report.json", ReportJsonOfSpx(CaptureText(kSpx)));
    const std::string spx = Quoted(CapturePath(kSpx));
    struct Case {
        const char* name;
        std::string options;
    };
    // Single quotes keep the parentheses of ProcessorCount(1) from the shell.
    const Case cases[] = {
        {"the full listing", ""},
        {"every method as JSON", "--json"},
        {"each call's value", "-n MacModel MacSerialNumber MacUUID OSVersionString PhysicalRAM "
                              "'ProcessorCount(1)' 'ProcessorCount(2)' CPUSpeed BusSpeed "
                              "MACAddressString HardDiscSerial UserName ShortUsername ComputerName MachineID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandResult fromSpx = RunPluginHost("--machine " + spx + " " + c.options);
        CommandResult fromJson = RunPluginHost("--machine " + Quoted(json) + " " + c.options);
        // Checked against 0 first: two runs that failed alike would otherwise pass as agreement.
        EXPECT_EQ(fromSpx.status, 0);
        EXPECT_EQ(fromJson.status, fromSpx.status);
        EXPECT_EQ(fromJson.output, fromSpx.output);
    }
}

TEST(SystemProfilerJsonCommandTest, SmallReports) {
    struct Case {
        const char* name;
        std::string text;
        std::string calls;
        std::string expected;  // standard output and error, "FILE" for the file's path
        int status;
    };
    // Leaves the object, the array and its first item open; a case that starts with it must close
    // all three.
    const std::string head = "{\n  \"SPHardwareDataType\" : [\n    {\n";
    const Case cases[] = {
        {"number_processors as an integer",
         head + "      \"machine_model\" : \"MacBookPro8,3\",\n      \"number_processors\" : 4,\n"
                "      \"platform_cpu_htt\" : \"htt_enabled\"\n    }\n  ]\n}\n",
         "MacModel 'ProcessorCount(1)' 'ProcessorCount(2)'", "MacBookPro8,3\n4\n8\n", 0},
        {"number_processors as proc and its counts, the first the cores",
         head + "      \"number_processors\" : \"proc 12:0:8:4\",\n"
                "      \"platform_cpu_htt\" : \"htt_disabled\"\n    }\n  ]\n}\n",
         "'ProcessorCount(1)' 'ProcessorCount(2)'", "12\n12\n", 0},
        {"numbers as strings",
         head + "      \"number_processors\" : \"2\",\n      \"physical_memory\" : \"4 GB\"\n    }\n  ]\n}\n",
         "'ProcessorCount(1)' PhysicalRAM", "2\n4294967296\n", 0},
        {"a byte-order mark, CRLF, tight spacing, keys in any order",
         "\xEF\xBB\xBF{\"SPSoftwareDataType\":[{\"os_version\":\"macOS 12.6 (21G115)\"}],\r\n"
         "\"SPHardwareDataType\":[{\"serial_number\":\"C02X\",\"machine_model\":\"Mac13,1\"}]}\r\n",
         "OSVersionString MacModel MacSerialNumber", "Mac OS X 12.6\nMac13,1\nC02X\n", 0},
        {"an unknown data type and unknown keys",
         "{\"SPFancyDataType\": {\"machine_model\": \"No1,1\"}, \"extra\": 1,\n"
         " \"SPHardwareDataType\": [{\"machine_model\": \"Mac14,2\", \"new_key\": [true]}]}\n",
         "MacModel", "Mac14,2\n", 0},
        {"a JSON object of neither kind", "{\n  \"name\": \"x\",\n  \"version\": 2\n}\n", "MacModel",
         "plugin-host: FILE:2: a JSON object, but neither a machine file nor a System Report: its "
         "keys are \"name\", \"version\"\n",
         2},
    };
    const TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses this file name, so its command must run before the next case is
        // written.
        const std::string file = folder.Write("report.json", c.text);
        // The calls go in unquoted, so that the shell splits them into separate arguments; true
        // adds standard error, where a refusal would otherwise be missed.
        CommandResult result = RunPluginHost("-q -n --machine " + Quoted(file) + " " + c.calls, true);
        std::string expected = c.expected;
        // The path is known only at run time. Just the first "FILE" is replaced, its 4 characters
        // giving way to the whole path; cases without it stay as written.
        if (size_t at = expected.find("FILE"); at != std::string::npos) expected.replace(at, 4, file);
        EXPECT_EQ(result.output, expected);
        EXPECT_EQ(result.status, c.status);
    }
}

// In a folder, JSON of some other program is passed over as any file of no known format is:
// the folder answers as the capture beside it does alone, and counts it passed over.
TEST(SystemProfilerJsonCommandTest, OtherJsonInAFolderIsPassedOver) {
    const TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string capture = "macmini3-1_10.7_sysctl.txt";
    folder.Write("mac/" + capture, CaptureText(capture));
    folder.Write("mac/package.json", "{\"name\": \"x\", \"version\": \"1.0.0\"}\n");
    // The same capture under the same name, so package.json is the only difference between the two
    // folders.
    folder.Write("alone/" + capture, CaptureText(capture));
    CommandResult inFolder = RunPluginHost("-q --machine " + Quoted(folder.Path("mac")));
    CommandResult alone = RunPluginHost("-q --machine " + Quoted(folder.Path("alone")));
    EXPECT_EQ(inFolder.status, 0);
    EXPECT_EQ(inFolder.output, alone.output);
    CommandResult fleet = RunPluginHost("--fleet " + Quoted(folder.Path("mac")) + " MacModel", true);
    // Equal output alone would not show that package.json was noticed; the count does.
    EXPECT_NE(fleet.output.find("1 passed over"), std::string::npos) << fleet.output;
}

}  // namespace
