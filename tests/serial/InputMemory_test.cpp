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
#include <fstream>
#include <string>

#include "tests/support/Rounds.h"

namespace {

#ifdef SITQX_SANITIZED
constexpr bool kPeakTells = false;
#else
constexpr bool kPeakTells = !testing_support::kSlowLeg;
#endif

// The peak resident bytes of `plugin-host --machine FILE MacModel`, or 0 when it did not run.
size_t PeakOfReading(const std::string& file) {
    const std::string program = SITQX_PLUGIN_HOST;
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
    std::string values;
    for (int i = 0; i < 499990; ++i) values += i ? ",0" : "0";
    std::string items;
    for (int i = 0; i < 1048000; ++i) items += i ? ",1" : "1";
    std::string properties = "+-o Root  <class IORegistryEntry, id 0x100000100, retain 10>\n  {\n";
    for (int i = 0; i < 600000; ++i) properties += "    \"Key" + std::to_string(i) + "\" = " + std::to_string(i) + "\n";
    properties += "  }\n";
    struct Case {
        const char* name;
        std::string text;
        size_t bytesPerByte;  // as the README states for the format
    };
    const Case cases[] = {
        {"a machine file of the most values",
         "{\"ioRegistry\": {\"entries\": [{\"name\": \"a\", \"properties\": {\"x\": [" + values + "]}}]}}", 150},
        {"ioreg of the most values",
         "+-o Root  <class IORegistryEntry, id 0x100000100, retain 10>\n  {\n    \"a\" = (" + items + ")\n  }\n", 80},
        {"ioreg of the most properties", properties, 80},
    };
    // What the program holds before it reads anything: the plugin, the libraries, the stacks.
    constexpr size_t kProgram = 16u << 20;
    char pattern[] = "/tmp/input-memory-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/machine.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary) << c.text;
        size_t peak = PeakOfReading(file);
        ASSERT_GT(peak, 0u) << "plugin-host read the file";
        EXPECT_LE(peak, kProgram + c.bytesPerByte * c.text.size())
            << peak << " bytes at the peak for " << c.text.size() << " bytes read";
    }
    std::remove(file.c_str());
    rmdir(pattern);
}

}  // namespace
