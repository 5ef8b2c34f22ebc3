// The Debian package, as a user gets it: made by CPack from the install rules into a folder of the
// test's own, its control fields and contents read with dpkg-deb, checked by lintian, and unpacked
// (dpkg-deb -x, nothing installed on the machine) to run the unpacked program.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing_support::CommandResult;
using testing_support::Quoted;
using testing_support::RunCommand;

// Cuts newlines and spaces from the end only, so "utils\n" becomes "utils" while leading spaces
// and inner newlines stay. SetUp needs those inner newlines to notice a second package, and the
// Description pattern needs them to tell its lines apart.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Building and unpacking happen once for the suite, and the results sit in static members that the
// tests only read. A test that changed the files under root_ would change what later tests see.
class PackageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = std::make_unique<testing_support::TemporaryFolder>();
        folder_ = scratch_->path();
        // With an empty path the folders below would become /out and /root on the machine itself,
        // so the function stops here.
        ASSERT_FALSE(folder_.empty());
        make_ =
            RunCommand("cpack -G DEB --config " + Quoted(SITQX_BINARY_DIR "/CPackConfig.cmake") +
                           " -B " + Quoted(folder_ + "/out"),
                       true);
        // The glob stays outside the quotes so that the shell expands it. Two packages would give
        // two lines, and the newline between them survives Trimmed.
        package_ = Trimmed(RunCommand("ls " + Quoted(folder_) + "/out/*.deb").output);
        root_ = folder_ + "/root";
        unpack_ = RunCommand("dpkg-deb -x " + Quoted(package_) + " " + Quoted(root_), true);
    }
    // Destroys the TemporaryFolder when the last test of the suite is done, not at the end of the
    // whole program.
    static void TearDownTestSuite() { scratch_.reset(); }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running. The checks follow the order
        // of the steps, so a failed cpack is reported with its own output and not as a failed
        // unpacking.
        ASSERT_EQ(make_.status, 0) << make_.output;
        ASSERT_EQ(package_.find('\n'), std::string::npos) << "one package, not " << package_;
        ASSERT_EQ(unpack_.status, 0) << unpack_.output;
    }
    // Given a single field name, dpkg-deb -f prints the value without the name. The name goes to
    // the shell unquoted, so it must be a plain word.
    static std::string Field(const std::string& name) {
        return Trimmed(RunCommand("dpkg-deb -f " + Quoted(package_) + " " + name).output);
    }

    static inline std::unique_ptr<testing_support::TemporaryFolder> scratch_;
    static inline std::string folder_, package_, root_;
    static inline CommandResult make_, unpack_;
};

TEST_F(PackageTest, ControlFieldsDescribeThePackage) {
    struct Case {
        const char* field;
        std::string pattern;  // a regular expression for the whole field
    };
    // Literal text has its special characters escaped, so version 1.2 becomes the pattern 1\.2 and
    // does not match 1x2. Depends has one row for each library, with optional text on both sides,
    // because the order of the dependencies is open. The Description pattern wants a synopsis of
    // 11 to 80 characters starting in lower case, then at least two indented lines.
    const Case cases[] = {
        {"Package", "systeminformationtqx"},
        {"Version", std::regex_replace(SITQX_VERSION, std::regex("\\."), "\\.")},
        {"Architecture", Trimmed(RunCommand("dpkg --print-architecture").output)},
        {"Maintainer", std::regex_replace(SITQX_MAINTAINER, std::regex("[.()+]"), "\\$&")},
        {"Section", "utils"},
        {"Priority", "optional"},
        // From dpkg-shlibdeps: the C and C++ runtimes, with the versions the binaries need.
        {"Depends", "(.*, )?libc6 \\(>= [0-9.~]+\\)(, .*)?"},
        {"Depends", "(.*, )?libstdc\\+\\+6 \\(>= [0-9.~]+\\)(, .*)?"},
        // A synopsis line, then an extended description.
        {"Description", "[a-z][^\n]{10,79}\n( [^\n]+\n)+ [^\n]+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string value = Field(c.field);
        EXPECT_TRUE(std::regex_match(value, std::regex(c.pattern))) << value;
    }
}

TEST_F(PackageTest, HoldsTheInstalledFilesAsDebianKeepsThem) {
    CommandResult run = RunCommand("dpkg-deb -c " + Quoted(package_));
    ASSERT_EQ(run.status, 0);
    // Mode, owner and path of every file; folders aside.
    std::vector<std::string> files;
    std::istringstream lines(run.output);
    // Keeps the mode, the owner and the path without its "./", and drops size, date and time,
    // which the expected list cannot know.
    std::regex entry("([-l][rwx-]{9}) +(\\S+) +\\d+ \\S+ \\S+ \\./(.*)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // A line that does not fit the pattern is kept as "(unread)" unless it is a folder, so an
        // unusual entry, such as a setuid program with an s in its mode, fails the comparison
        // instead of vanishing.
        if (std::regex_match(line, match, entry))
            files.push_back(match[1].str() + " " + match[2].str() + " " + match[3].str());
        else if (line.empty() || line[0] != 'd')
            files.push_back("(unread) " + line);
    }
    const std::vector<std::string> expected = {
        "-rwxr-xr-x root/root usr/bin/plugin-host",
        "-rw-r--r-- root/root usr/lib/systeminformationtqx/SystemInformationTQX.so",
        "-rw-r--r-- root/root usr/lib/systeminformationtqx/libmacos.so",
        "-rw-r--r-- root/root usr/share/bash-completion/completions/plugin-host",
        "-rw-r--r-- root/root usr/share/doc/systeminformationtqx/README.md.gz",
        "-rw-r--r-- root/root usr/share/doc/systeminformationtqx/changelog.gz",
        "-rw-r--r-- root/root usr/share/doc/systeminformationtqx/copyright",
        "-rw-r--r-- root/root usr/share/man/man1/plugin-host.1.gz",
        // Read as they are, so never compressed: the schema at the path the manual names.
        "-rw-r--r-- root/root usr/share/systeminformationtqx/examples/macmini3-1_10.7_sysctl.txt",
        "-rw-r--r-- root/root usr/share/systeminformationtqx/plugin-host.schema.json",
        "-rw-r--r-- root/root usr/share/zsh/vendor-completions/_plugin-host",
    };
    // Order counts too: the list is in byte order, where capitals come before small letters, so
    // README.md.gz precedes changelog.gz.
    EXPECT_EQ(files, expected);
}

TEST_F(PackageTest, UnpackedProgramLoadsTheUnpackedPlugin) {
    CommandResult run = RunCommand(Quoted(root_ + "/usr/bin/plugin-host") + " --json", true);
    ASSERT_EQ(run.status, 0) << run.output;
    auto report = nlohmann::json::parse(run.output);
    // The plugin must come from the unpacked tree, which shows that the program finds it there and
    // not in an installed or built copy.
    EXPECT_EQ(report["plugin"], root_ + "/usr/lib/systeminformationtqx/SystemInformationTQX.so");
    EXPECT_EQ(report["registered"], true);
    EXPECT_EQ(report["methods"].size(), 59u);
    for (const auto& method : report["methods"]) EXPECT_FALSE(method.contains("error")) << method;

    CommandResult version = RunCommand(Quoted(root_ + "/usr/bin/plugin-host") + " --version", true);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, testing_support::RunPluginHost("--version").output);
    // Only the first line is compared, which ties the program's version to the package's control
    // field.
    EXPECT_EQ(version.output.substr(0, version.output.find('\n')),
              "plugin-host " + Field("Version"));
}

TEST_F(PackageTest, ChangeLogAndManualPageNameThisVersion) {
    std::string version = Field("Version");
    CommandResult changelog =
        RunCommand("zcat " + Quoted(root_ + "/usr/share/doc/systeminformationtqx/changelog.gz") +
                   " | head -1");
    EXPECT_EQ(changelog.output.substr(0, changelog.output.find(';')),
              "systeminformationtqx (" + version + ") unstable");
    CommandResult manual = RunCommand(
        "zcat " + Quoted(root_ + "/usr/share/man/man1/plugin-host.1.gz") + " | grep '^\\.TH'");
    // The closing quote is part of the search, so version 1.2 is not found in a page that says
    // 1.20.
    EXPECT_NE(manual.output.find("\"SystemInformationTQX " + version + "\""), std::string::npos)
        << manual.output;
}

TEST_F(PackageTest, LintianFindsNoError) {
    CommandResult run = RunCommand("lintian --fail-on error " + Quoted(package_) + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    // Looks for an error tag at the start of the output or after a newline, whatever the exit
    // status was. Warnings pass.
    EXPECT_FALSE(std::regex_search(run.output, std::regex("(^|\n)E: "))) << run.output;
}

}  // namespace
