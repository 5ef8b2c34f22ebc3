// Standard error is escaped as standard output is: whatever a machine file, a capture, a dump's
// file names or a path holds, each line the command-line host writes there is one line of
// printable UTF-8 (no control character, C1 control, direction mark or invalid byte), a NUL does
// not end it, and a huge value in a file is quoted as a short excerpt.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "host/TextOutput.h"
#include "tests/support/Commands.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing_support::Quoted;
using testing_support::RunCommand;
using testing_support::TemporaryFolder;
using testing_support::WriteFile;

const std::string kProgram = testing_support::PluginHostCommand("");

// Where a line of standard error is not what a terminal shows as it is: the first offending
// byte's offset, or npos.
size_t FirstUnprintable(const std::string& line) {
    if (host::RepairedUTF8(line) != line) return 0;  // invalid UTF-8 somewhere
    for (size_t i = 0; i < line.size(); ++i) {
        auto byte = [&](size_t at) { return at < line.size() ? static_cast<unsigned char>(line[at]) : 0; };
        unsigned char b = byte(i);
        if (b < 0x20 || b == 0x7F) return i;
        if (b == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) return i;  // C1
        if (b == 0xE2 && byte(i + 1) == 0x80 &&
            ((byte(i + 2) >= 0x8E && byte(i + 2) <= 0x8F) || (byte(i + 2) >= 0xA8 && byte(i + 2) <= 0xAE)))
            return i;  // line and paragraph separators, direction marks and embeddings
        if (b == 0xE2 && byte(i + 1) == 0x81 && byte(i + 2) >= 0xA6 && byte(i + 2) <= 0xA9) return i;  // isolates
    }
    return std::string::npos;
}

// A folder of the test's own, removed with what the case put in it.
class StandardErrorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = scratch_.path();
        ASSERT_FALSE(folder_.empty());
    }
    TemporaryFolder scratch_;
    std::string folder_;
};

TEST_F(StandardErrorTest, EveryLineIsEscapedAndShort) {
    struct Case {
        const char* name;
        // Puts what the case needs in the folder; gives the command line to run.
        std::function<std::string(const std::string& folder)> prepare;
        std::string expected;  // a line of standard error, after "plugin-host: " or in full
    };
    const std::string hostile = "\x1B[2J\r\xC2\x9B\xE2\x80\xAE";  // ESC, CR, CSI (C1), RLO
    const std::string escaped = "\\x1B[2J\\r\\u009B\\u202E";
    const std::string withoutCR = "\x1B[2J\xC2\x9B\xE2\x80\xAE";
    const std::string escapedWithoutCR = "\\x1B[2J\\u009B\\u202E";
    const Case cases[] = {
        {"a sysctl value quoted in a warning",
         [&](const std::string& folder) {
             // A CR alone ends a line of a capture, so the value holds the other bytes.
             WriteFile(folder + "/sysctl.txt", "hw.memsize: 2147483648\nhw.ncpu: 2" + withoutCR + std::string(1, '\0') + "after\n");
             return kProgram + " --machine " + folder + "/sysctl.txt OSName";
         },
         "sysctl.txt:2: hw.ncpu: \"2" + escapedWithoutCR + "\\x00after\" cannot be read, skipped"},
        {"an ioreg warning",
         [&](const std::string& folder) {
             std::string property = "  |   \"k\x1B[2J" + std::string(1, '\0') + "z\" = 1\n";
             WriteFile(folder + "/ioreg.txt",
                       "+-o Root  <class IORegistryEntry, id 0x100000100, retain 12>\n  | {\n" + property +
                           property + "  | }\n");
             return kProgram + " --machine " + folder + "/ioreg.txt OSName";
         },
         "ioreg.txt:4: \"k\\x1B[2J\\x00z\" is printed twice; kept the first"},
        {"a JSON key in a machine file's warning",
         [&](const std::string& folder) {
             WriteFile(folder + "/machine.json", "{\"pageSize\": 4096, \"\\u001b[2J\\r\\u009b\\u202ekey\": 1}");
             return kProgram + " --machine " + folder + "/machine.json OSName";
         },
         "machine.json:1: unknown key \"" + escaped + "key\" ignored"},
        {"a JSON key in a machine file's error",
         [&](const std::string& folder) {
             WriteFile(folder + "/machine.json", "{\"gestalt\": {\"\\u001b[2J\\r\\u009b\\u202e\": 1}}");
             return kProgram + " --machine " + folder + "/machine.json OSName";
         },
         "machine.json:1: \"" + escaped + "\" is no Gestalt selector"},
        {"a --machine path",
         [&](const std::string& folder) {
             return kProgram + " --machine " + Quoted(folder + "/no" + hostile + "such") + " OSName";
         },
         "/no" + escaped + "such: cannot be read"},
        {"a number of 5,000,000 digits",
         [&](const std::string& folder) {
             WriteFile(folder + "/machine.json", "{\"pageSize\": " + std::string(5000000, '9') + "}");
             return kProgram + " --machine " + folder + "/machine.json OSName";
         },
         "machine.json:1: a number too large for any value: " + std::string(40, '9') + "\u2026"},
        {"a file name of the live machine in --trace",
         [&](const std::string& folder) {
             std::string net = folder + "/root/sys/class/net/e" + hostile + "x";
             RunCommand("mkdir -p " + Quoted(folder + "/root/proc") + " " + Quoted(net));
             WriteFile(net + "/address", "00:11:22:33:44:55\n");
             return kProgram + " --sysroot " + folder + "/root --trace MACAddressString";
         },
         "os: read /sys/class/net/e" + escaped + "x/type"},
        {"the folder of a program without a plugin beside it",
         [&](const std::string& folder) {
             std::string bin = folder + "/bin" + hostile;
             std::string library = testing_support::PluginHostPath();
             library = library.substr(0, library.rfind('/')) + "/libmacos.so";
             RunCommand("mkdir " + Quoted(bin) + " && cp " + Quoted(testing_support::PluginHostPath()) + " " +
                        Quoted(library) + " " + Quoted(bin));
             return testing_support::Emulator() + " " + Quoted(bin + "/plugin-host") + " OSName";
         },
         "/bin" + escaped + "/SystemInformationTQX.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = folder_ + "/" + std::to_string(&c - cases);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        auto run = RunCommand("{ { " + c.prepare(folder) + "; } 2>&1 >/dev/null; }");
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << host::Printable(run.output);
        ASSERT_FALSE(run.output.empty());
        EXPECT_EQ(run.output.back(), '\n');
        size_t start = 0;
        for (size_t end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = run.output.substr(start, end - start);
            EXPECT_EQ(FirstUnprintable(line), std::string::npos) << host::Printable(line);
            EXPECT_LE(line.size(), 300u) << host::Printable(line.substr(0, 300));
        }
    }
}

}  // namespace
