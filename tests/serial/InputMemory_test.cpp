// What a described machine's file makes plugin-host hold: its peak resident size, over the
// worst inputs of each format (the most values in the fewest bytes, and the most properties an
// entry can have), stays within the bytes per input byte the README states. The program runs
// alone as a child of the test, so its peak is its own; the sanitizer and emulator legs, whose
// allocators and emulators hold memory of their own, do not measure it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/EncodedText.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Rounds.h"
#include "tests/support/TemporaryFolder.h"

namespace {

#ifdef SITQX_SANITIZED
constexpr bool kPeakTells = false;
#else
constexpr bool kPeakTells = !testing_support::kSlowLeg;
#endif

// The peak resident bytes of `plugin-host --machine FILE MacModel`, or 0 when it did not run.
size_t PeakOfReading(const std::string& file) {
    const std::string program = testing_support::PluginHostPath();
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), "--machine", file.c_str(), "MacModel",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return 0;
    return size_t(usage.ru_maxrss) * 1024;
}

TEST(InputMemoryTest, WorstInputsStayWithinTheirBytesPerInputByte) {
    if (!kPeakTells) GTEST_SKIP() << "the peak here is the sanitizer's or the emulator's";
    // Lists of the smallest values each form can print, at the value limit of the format.
    auto list = [](const char* value, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) (text += i ? "," : "") += value;
        return text;
    };
    const std::string root = "+-o Root  <class IORegistryEntry, id 0x100000100, retain 10>\n  {\n";
    auto ioregValue = [&](const std::string& value) { return root + "    \"a\" = " + value + "\n  }\n"; };
    auto machineFileValue = [](const std::string& value) {
        return "{\"ioRegistry\": {\"entries\": [{\"name\": \"a\", \"properties\": {\"x\": " + value + "}}]}}";
    };
    // A System Report in its JSON form that states a model, then the smallest values an item
    // list can hold.
    auto reportJsonValues = [&](const char* value) {
        return "{\"SPHardwareDataType\": [{\"machine_model\": \"Mac14,2\"}, " + list(value, 499990) + "]}";
    };
    auto properties = [&] {
        std::string text = root;
        for (int i = 0; i < 600000; ++i) text += "    \"Key" + std::to_string(i) + "\" = " + std::to_string(i) + "\n";
        return text + "  }\n";
    };
    auto entries = [] {
        std::string text;
        for (int i = 0; i < 250000; ++i)
            text += "+-o E" + std::to_string(i) + "  <class IOService, id 0x" + std::to_string(100000000 + i) + ", retain 1>\n";
        return text;
    };
    auto namedEntries = [] {
        std::string text = "{\"ioRegistry\": {\"entries\": [";
        for (int i = 0; i < 160000; ++i) text += (i ? ",{\"name\":\"e" : "{\"name\":\"e") + std::to_string(i) + "\"}";
        return text + "]}}";
    };
    // ioreg -a: the most values are the smallest elements, the most entries the smallest entries.
    auto plist = [](const std::string& top) {
        return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n" + top + "\n</plist>\n";
    };
    auto plistValues = [&] {
        std::string values;
        for (int i = 0; i < 1048000; ++i) values += "<true/>";
        return plist("<dict><key>IORegistryEntryName</key><string>Root</string><key>a</key><array>" + values + "</array></dict>");
    };
    auto plistEntries = [&] {
        std::string entries;
        for (int i = 0; i < 300000; ++i) entries += "<dict><key>IORegistryEntryName</key><string/></dict>";
        return plist("<array>" + entries + "</array>");
    };
    // Each input is made only when its turn comes, and gone before the program starts: a child
    // starts with its parent's peak.
    struct Case {
        const char* name;
        std::function<std::string()> text;
        size_t bytesPerByte;  // as the README states for the format
    };
    const Case cases[] = {
        {"a machine file of the most numbers", [&] { return machineFileValue("[" + list("0", 499990) + "]"); }, 20},
        {"a machine file of the most short strings", [&] { return machineFileValue("[" + list("\"a\"", 499990) + "]"); }, 12},
        {"a machine file of the most entries", namedEntries, 20},
        {"a -json System Report of the most numbers", [&] { return reportJsonValues("0"); }, 20},
        {"a -json System Report of the most short strings", [&] { return reportJsonValues("\"a\""); }, 12},
        {"ioreg of the most numbers", [&] { return ioregValue("(" + list("1", 1048000) + ")"); }, 20},
        {"ioreg of the most short strings", [&] { return ioregValue("(" + list("\"a\"", 1048000) + ")"); }, 12},
        {"ioreg of the most properties", properties, 4},
        {"ioreg of the most entries", entries, 10},
        // Decoded once into UTF-8 text of half its bytes, which the reader reads as above; the
        // file's own bytes are let go once decoded.
        {"ioreg of the most numbers, as UTF-16",
         [&] { return testing_support::Encoded(ioregValue("(" + list("1", 1048000) + ")"), testing_support::TextForm::UTF16LEWithMark); }, 20},
        {"ioreg -a of the most values", plistValues, 8},
        {"ioreg -a of the most entries", plistEntries, 12},
    };
    // What the program holds before it reads anything: the plugin, the libraries, the stacks.
    constexpr size_t kProgram = 16u << 20;
    const testing_support::TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string file = folder.Path("machine.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t size = 0;
        {
            const std::string text = c.text();
            size = text.size();
            testing_support::WriteFile(file, text);
        }
        size_t peak = PeakOfReading(file);
        ASSERT_GT(peak, 0u) << "plugin-host read the file";
        EXPECT_LE(peak, kProgram + c.bytesPerByte * size)
            << peak << " bytes at the peak for " << size << " bytes read";
    }
}

}  // namespace
