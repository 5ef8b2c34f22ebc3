// What `make install` lays out, seen as a user sees it: the install rules run into a folder of the
// test's own (DESTDIR), and the installed files are checked for their layout, their run paths, any
// trace of the build's folders, and that the installed program loads the installed plugin, also
// after the tree is moved or reached through a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Commands.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing_support::CommandResult;
using testing_support::Quoted;
using testing_support::RunCommand;

const std::string kPrefix = "/usr/local";

class InstallTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testing_support::TemporaryFolder>();
        destination_ = folder_->path();
        ASSERT_FALSE(destination_.empty());
        install_ = RunCommand("DESTDIR=" + Quoted(destination_) + " " + SITQX_CMAKE +
                                  " --install " + Quoted(SITQX_BINARY_DIR) + " --prefix " + kPrefix,
                              true);
    }
    static void TearDownTestSuite() { folder_.reset(); }
    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }

    static std::string Installed(const std::string& path) {
        return destination_ + kPrefix + "/" + path;
    }
    // Every file below the prefix (links included), relative to it, sorted.
    static std::vector<std::string> Files(const std::string& root) {
        CommandResult run = RunCommand("cd " + Quoted(root) + " && find . ! -type d | sort");
        std::vector<std::string> files;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            files.push_back(line.rfind("./", 0) == 0 ? line.substr(2) : line);
        return files;
    }
    // The program's --json report, run as the user runs it.
    static CommandResult Report(const std::string& program) {
        return RunCommand(testing_support::Emulator() + " " + Quoted(program) + " --json", true);
    }

    static inline std::unique_ptr<testing_support::TemporaryFolder> folder_;
    static inline std::string destination_;
    static inline CommandResult install_;
};

TEST_F(InstallTest, LaysOutTheProgramThePluginTheManualAndTheirDataAndNothingElse) {
    const std::vector<std::string> expected = {
        "bin/plugin-host",
        "lib/systeminformationtqx/SystemInformationTQX.so",
        "lib/systeminformationtqx/libmacos.so",
        "share/bash-completion/completions/plugin-host",
        "share/doc/systeminformationtqx/README.md",
        "share/doc/systeminformationtqx/changelog",
        "share/doc/systeminformationtqx/copyright",
        "share/man/man1/plugin-host.1",
        "share/systeminformationtqx/examples/macmini3-1_10.7_sysctl.txt",
        "share/systeminformationtqx/plugin-host.schema.json",
        "share/zsh/vendor-completions/_plugin-host",
    };
    EXPECT_EQ(Files(destination_ + kPrefix), expected);
    EXPECT_EQ(Files(destination_), [&] {
        std::vector<std::string> below;
        for (const auto& file : expected) below.push_back(kPrefix.substr(1) + "/" + file);
        return below;
    }());
}

// Each file finds the libraries of ours it needs from where it lies, and only there: a run path
// relative to its own folder ($ORIGIN) that leads to them, and no DT_RPATH, which would override
// LD_LIBRARY_PATH. The program's run path leads to the plugin's folder whether or not it links the
// Mac OS layer itself.
TEST_F(InstallTest, RunPathsLeadFromEachFileToItsLibraries) {
    struct Case {
        const char* file;
        const char* runpath;             // "" for none
        std::vector<std::string> needs;  // libraries of ours it needs at least
    };
    const Case cases[] = {
        {"bin/plugin-host", "$ORIGIN/../lib/systeminformationtqx", {}},
        {"lib/systeminformationtqx/SystemInformationTQX.so", "$ORIGIN", {"libmacos.so"}},
        {"lib/systeminformationtqx/libmacos.so", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CommandResult run = RunCommand("readelf -d " + Quoted(Installed(c.file)), true);
        ASSERT_EQ(run.status, 0) << run.output;
        std::smatch match;
        std::string runpath;
        if (std::regex_search(run.output, match,
                              std::regex("\\(RUNPATH\\) +Library runpath: \\[(.*)\\]")))
            runpath = match[1];
        EXPECT_EQ(runpath, c.runpath);
        EXPECT_EQ(run.output.find("(RPATH)"), std::string::npos) << run.output;

        std::string folder = Installed(c.file);
        folder.erase(folder.rfind('/'));
        std::string searched = runpath;
        if (searched.rfind("$ORIGIN", 0) == 0) searched.replace(0, 7, folder);
        std::vector<std::string> ours;
        std::string output = run.output;
        for (std::regex needed("\\(NEEDED\\) +Shared library: \\[(libmacos[^\\]]*)\\]");
             std::regex_search(output, match, needed); output = match.suffix()) {
            ours.push_back(match[1]);
            EXPECT_EQ(RunCommand("test -f " + Quoted(searched + "/" + ours.back())).status, 0)
                << ours.back() << " is not in " << searched;
        }
        for (const auto& library : c.needs)
            EXPECT_NE(std::find(ours.begin(), ours.end(), library), ours.end()) << library;
    }
}

// The sanitizers record the name of each instrumented source file as given to the compiler, which
// the prefix map does not reach; a sanitizer build is never what is shipped, so there a line that
// is exactly the name of a source file is let pass. Any other mention of the source tree or of the
// build folder, such as a run path or a default plugin path, is a fault on every build.
TEST_F(InstallTest, NoInstalledFileNamesAFolderOfTheBuild) {
    const std::string source = SITQX_SOURCE_DIR "/", build = SITQX_BINARY_DIR "/";
    const std::regex sourceFile(
        std::regex_replace(source, std::regex("[.+*?^$()\\[\\]{}|\\\\]"), "\\$&") +
        "[A-Za-z0-9_/.-]+\\.(cpp|h)");
    for (const auto& file : Files(destination_ + kPrefix)) {
        SCOPED_TRACE(file);
        CommandResult run = RunCommand("strings -a " + Quoted(Installed(file)));
        ASSERT_EQ(run.status, 0);
        ASSERT_FALSE(run.output.empty());
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            bool names =
                line.find(source) != std::string::npos || line.find(build) != std::string::npos;
            if (SITQX_SANITIZED && std::regex_match(line, sourceFile) && line.rfind(build, 0) != 0)
                names = false;
            EXPECT_FALSE(names) << line;
        }
    }
}

// The program finds the plugin from the folder of its own file, wherever the tree is and however
// the program is reached; alone, it says where it looked.
TEST_F(InstallTest, InstalledProgramLoadsTheInstalledPlugin) {
    struct Case {
        const char* name;
        std::string prepare;  // shell commands run in the destination folder first
        std::string program;  // relative to the destination folder
        std::string plugin;   // the plugin it loads, relative to the destination folder
    };
    const std::string tree = kPrefix.substr(1);
    const Case cases[] = {
        {"where it was installed", "", tree + "/bin/plugin-host",
         tree + "/lib/systeminformationtqx/SystemInformationTQX.so"},
        {"after the tree was moved", "cp -a " + tree + " moved", "moved/bin/plugin-host",
         "moved/lib/systeminformationtqx/SystemInformationTQX.so"},
        {"through a link in another folder",
         "mkdir -p links && ln -sf ../" + tree + "/bin/plugin-host links/plugin-host",
         "links/plugin-host", tree + "/lib/systeminformationtqx/SystemInformationTQX.so"},
        {"a folder where the installed plugin should be is passed over for the one beside it",
         "cp -a " + tree + " folder && cd folder && mv lib/systeminformationtqx/SystemInformationTQX.so bin/ && "
         "mkdir lib/systeminformationtqx/SystemInformationTQX.so",
         "folder/bin/plugin-host", "folder/bin/SystemInformationTQX.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.prepare.empty()) {
            ASSERT_EQ(RunCommand("cd " + Quoted(destination_) + " && " + c.prepare).status, 0);
        }
        CommandResult run = Report(destination_ + "/" + c.program);
        ASSERT_EQ(run.status, 0) << run.output;
        auto report = nlohmann::json::parse(run.output);
        EXPECT_EQ(report["plugin"], destination_ + "/" + c.plugin);
        EXPECT_EQ(report["registered"], true);
        EXPECT_EQ(report["methods"].size(), 59u);
    }
}

// A plugin named without a slash is a file in the working directory. The program's run path leads
// to the installed plugin's folder, so a name left for the dynamic loader to search for would load
// the installed plugin from anywhere.
TEST_F(InstallTest, BarePluginNameIsAFileInTheWorkingDirectory) {
    struct Case {
        const char* name;
        std::string folder;  // the working directory, relative to the destination folder
        int status;
        std::string mentions;
    };
    const std::string tree = kPrefix.substr(1);
    const Case cases[] = {
        {"in the plugin's folder", tree + "/lib/systeminformationtqx", 0,
         "\"plugin\": \"./SystemInformationTQX.so\""},
        {"elsewhere", tree + "/share", 1, "cannot load ./SystemInformationTQX.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandResult run = RunCommand(
            "cd " + Quoted(destination_ + "/" + c.folder) + " && " + testing_support::Emulator() + " " +
                Quoted(Installed("bin/plugin-host")) + " --json --plugin SystemInformationTQX.so",
            true);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.mentions), std::string::npos) << run.output;
    }
}

// The tree with the plugin removed: the program still starts (its libraries are there) and says
// where it looked.
TEST_F(InstallTest, ProgramWithoutItsPluginSaysWhereItLooked) {
    ASSERT_EQ(RunCommand("cd " + Quoted(destination_) + " && cp -a " + kPrefix.substr(1) +
                         " alone && rm alone/lib/systeminformationtqx/SystemInformationTQX.so")
                  .status,
              0);
    CommandResult run = Report(destination_ + "/alone/bin/plugin-host");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "plugin-host: no plugin at " + destination_ +
                              "/alone/lib/systeminformationtqx/SystemInformationTQX.so or " +
                              destination_ +
                              "/alone/bin/SystemInformationTQX.so: name one with --plugin PATH\n");
}

// The manual's examples, run as a user of the package runs them: the install rules run with the
// package's prefix /usr into a staging folder, the installed page's EXAMPLES read, and each
// "$ COMMAND" run with the staged program first on the path and the staged files for those below
// /usr; what it prints must be the lines the page shows ("..." standing for any lines).
class StagedInstallTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testing_support::TemporaryFolder>();
        stage_ = folder_->path();
        ASSERT_FALSE(stage_.empty());
        install_ = RunCommand("DESTDIR=" + Quoted(stage_) + " " + SITQX_CMAKE + " --install " +
                                  Quoted(SITQX_BINARY_DIR) + " --prefix /usr",
                              true);
        // The program by its name, as the examples call it (under the emulator on a cross build).
        RunCommand("mkdir -p " + Quoted(stage_ + "/path") + " && printf '#!/bin/sh\\nexec %s %s \"$@\"\\n' " +
                   Quoted(testing_support::Emulator()) + " " + Quoted(stage_ + "/usr/bin/plugin-host") + " > " +
                   Quoted(stage_ + "/path/plugin-host") + " && chmod +x " + Quoted(stage_ + "/path/plugin-host"));
    }
    static void TearDownTestSuite() { folder_.reset(); }
    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }

    static inline std::unique_ptr<testing_support::TemporaryFolder> folder_;
    static inline std::string stage_;
    static inline CommandResult install_;
};

struct Example {
    std::string command;
    std::vector<std::string> output;  // "..." for any lines
};

// The examples of the page's EXAMPLES section: the lines of its .nf blocks, unescaped, a command
// continued on the next line where it ends in a backslash.
std::vector<Example> ManualExamples(const std::string& page) {
    static const std::pair<const char*, const char*> kEscapes[] = {
        {"\\-", "-"}, {"\\(aq", "'"}, {"\\&", ""}, {"\\e", "\\"}};
    std::vector<Example> examples;
    bool inSection = false, inBlock = false, continued = false;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH ", 0) == 0) inSection = line == ".SH EXAMPLES";
        if (!inSection) continue;
        if (line == ".nf" || line == ".fi") {
            inBlock = line == ".nf";
            continue;
        }
        if (!inBlock) continue;
        for (const auto& [escape, plain] : kEscapes)
            for (size_t at; (at = line.find(escape)) != std::string::npos;) line.replace(at, std::strlen(escape), plain);
        if (continued) {
            examples.back().command += " " + line.substr(line.find_first_not_of(' '));
        } else if (line.rfind("$ ", 0) == 0) {
            examples.push_back({line.substr(2), {}});
        } else if (!examples.empty()) {
            examples.back().output.push_back(line);
            continue;
        }
        continued = !examples.back().command.empty() && examples.back().command.back() == '\\';
        if (continued) examples.back().command.pop_back();
    }
    return examples;
}

// Whether the lines are the expected ones, "..." matching any lines (none included).
bool Matches(const std::vector<std::string>& expected, size_t e, const std::vector<std::string>& lines, size_t l) {
    if (e == expected.size()) return l == lines.size();
    if (expected[e] == "...")
        return Matches(expected, e + 1, lines, l) || (l < lines.size() && Matches(expected, e, lines, l + 1));
    return l < lines.size() && lines[l] == expected[e] && Matches(expected, e + 1, lines, l + 1);
}

TEST_F(StagedInstallTest, ExamplesRunAsShown) {
    auto examples = ManualExamples(testing_support::ReadFile(stage_ + "/usr/share/man/man1/plugin-host.1"));
    ASSERT_GE(examples.size(), 5u);
    auto staged = [&](std::string text) {
        return std::regex_replace(text, std::regex("(^|[ <])/usr/"), "$1" + stage_ + "/usr/");
    };
    for (const auto& example : examples) {
        SCOPED_TRACE(example.command);
        CommandResult run = RunCommand("PATH=" + Quoted(stage_ + "/path") + ":\"$PATH\" && " + staged(example.command));
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> expected, lines;
        for (const auto& line : example.output) expected.push_back(staged(line));
        std::istringstream out(run.output);
        for (std::string line; std::getline(out, line);) lines.push_back(line);
        EXPECT_TRUE(Matches(expected, 0, lines, 0)) << run.output;
    }
}

// The completions lie where the shells look below the package's prefix: bash-completion in each
// folder of XDG_DATA_DIRS (by default /usr/local/share and /usr/share), zsh in Debian's
// vendor-completions folder, which its function path names.
TEST_F(StagedInstallTest, ShellsFindTheInstalledCompletions) {
    if (RunCommand("test -f /usr/share/bash-completion/bash_completion").status != 0) {
        GTEST_SKIP() << "bash-completion is not installed";
    }
    CommandResult bash = RunCommand(
        "XDG_DATA_DIRS=" + Quoted(stage_ + "/usr/share") + " bash -c " +
        Quoted("source /usr/share/bash-completion/bash_completion && __load_completion plugin-host && "
               "complete -p plugin-host"));
    EXPECT_EQ(bash.output, "complete -F _plugin_host plugin-host\n");
    if (RunCommand("zsh -fc true").status != 0) GTEST_SKIP() << "zsh is not installed";
    CommandResult zsh = RunCommand("zsh -fc 'print -l $fpath'");
    EXPECT_NE(("\n" + zsh.output).find("\n/usr/share/zsh/vendor-completions\n"), std::string::npos) << zsh.output;
    EXPECT_EQ(RunCommand("test -f " + Quoted(stage_ + "/usr/share/zsh/vendor-completions/_plugin-host")).status, 0);
}

// The loader reads an empty run-path entry, or a relative one, as a folder of the working
// directory, so a program started in a folder someone else filled (a customer's dump) would load
// their libraries. Every file of the build, the programs, the plugin, the Mac OS layer and the
// test programs alike, searches absolute folders or folders relative to itself ($ORIGIN) only.
TEST(BuiltFilesTest, NoRunPathEntryIsEmptyOrRelative) {
    CommandResult found = RunCommand("cd " + Quoted(SITQX_BINARY_DIR) +
                                     " && find . -path ./CMakeFiles -prune -o -type f"
                                     " \\( -perm -u+x -o -name '*.so' \\) -print | sort");
    ASSERT_EQ(found.status, 0);
    std::vector<std::string> elf;
    std::istringstream names(found.output);
    for (std::string name; std::getline(names, name);) {
        std::ifstream file(std::string(SITQX_BINARY_DIR) + "/" + name, std::ios::binary);
        char magic[4] = {};
        if (file.read(magic, 4) && std::string(magic, 4) == "\x7f" "ELF") elf.push_back(name.substr(2));
    }
    for (const char* expected : {"plugin-host", "SystemInformationTQX.so", "libmacos.so",
                                 "installed/plugin-host", "tests/unit_tests", "tests/plugin_tests"})
        EXPECT_NE(std::find(elf.begin(), elf.end(), expected), elf.end()) << expected;
    const std::regex entries("\\((RUNPATH|RPATH)\\) +Library r[a-z]*path: \\[(.*)\\]");
    for (const auto& name : elf) {
        SCOPED_TRACE(name);
        CommandResult run = RunCommand("readelf -d " + Quoted(SITQX_BINARY_DIR "/" + name), true);
        if (run.status != 0) continue;  // removed since the listing: a test's passing copy
        std::smatch match;
        for (std::string output = run.output; std::regex_search(output, match, entries);
             output = match.suffix()) {
            std::string list = match[2];
            bool sound = true;
            for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
                end = list.find(':', start);
                std::string entry = list.substr(start, end - start);
                sound &= !entry.empty() && (entry[0] == '/' || entry.rfind("$ORIGIN", 0) == 0);
            }
            EXPECT_TRUE(sound) << list;
        }
    }
}

}  // namespace
