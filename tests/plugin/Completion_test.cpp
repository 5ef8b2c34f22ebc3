// The shell completions of plugin-host: the bash function run on a few prefixes, as bash runs it
// on Tab, against the built program; and the zsh function naming every option of the table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
using testing_support::TemporaryFolder;

class CompletionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (RunCommand("bash -c true").status != 0) GTEST_SKIP() << "bash is not installed";
        folder_ = scratch_.path();
        ASSERT_FALSE(folder_.empty());
        // The program as the completion finds it, the command's first word: a script that runs
        // the built one (under the emulator on a cross build).
        program_ = folder_ + "/plugin-host";
        testing_support::WriteFile(program_, "#!/bin/sh\nexec " + testing_support::PluginHostCommand("\"$@\"") + "\n");
        ASSERT_EQ(RunCommand("chmod +x " + Quoted(program_) + " && cd " + Quoted(folder_) +
                             " && mkdir dumps dumps/one && touch a.txt ab.txt dumps/b.txt")
                      .status,
                  0);
        // Names the shell would split or run, made without a shell.
        testing_support::WriteFile(folder_ + "/my file.txt", "");
        testing_support::WriteFile(folder_ + "/" + kShellName, "");
    }

    static constexpr const char* kShellName = "x;$(touch pwned)'q`touch pwned`.txt";

    // What the completion offers for the words after the program's name, the last being the one
    // completed, sorted.
    std::vector<std::string> Complete(const std::vector<std::string>& words) {
        std::string array = Quoted(program_);
        for (const auto& word : words) array += " " + Quoted(word);
        std::string script = "source " + Quoted(std::string(SITQX_COMPLETIONS) + "/plugin-host.bash") +
                             " && cd " + Quoted(folder_) +
                             // Outside of a Tab, compopt refuses to run: a stand-in notes what
                             // the function asks of readline.
                             " && compopt() { printf '%s\\n' \"$*\" > compopt.log; } && rm -f compopt.log" +
                             " && COMP_WORDS=(" + array +
                             ") && COMP_CWORD=" + std::to_string(words.size()) +
                             " && _plugin_host && { complete -p plugin-host >/dev/null || echo unregistered; }" +
                             " && printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
        CommandResult run = RunCommand("bash -c " + Quoted(script));
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> offered;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) offered.push_back(line);
        asked_ = testing_support::ReadFile(folder_ + "/compopt.log");
        return offered;
    }

    TemporaryFolder scratch_;
    std::string folder_, program_;
    std::string asked_;  // what the last completion asked of readline through compopt
};

TEST_F(CompletionTest, BashOnPrefixes) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> expected;
    };
    const std::string online = std::to_string(sysconf(_SC_NPROCESSORS_ONLN));
    const Case cases[] = {
        {"an option", {"--sys"}, {"--sysroot"}},
        {"two options", {"--h"}, {"--help", "--host-version"}},
        {"options with short names too", {"--v"}, {"--value", "--verbose", "--version"}},
        {"a method", {"Physical"}, {"PhysicalRAM"}},
        {"methods", {"isWindows"}, {"isWindows2000", "isWindows7", "isWindows8", "isWindowsVista", "isWindowsXP"}},
        {"an overloaded method once", {"WinProduct"}, {"WinProductKey", "WinProductType"}},
        {"a method after options", {"-j", "--every", "1", "_CPU"}, {"_CPUCount", "_CPUSpeedHz"}},
        {"files after --machine", {"--machine", "a"}, {"a.txt", "ab.txt"}},
        {"files after --machine=", {"--machine", "=", "dumps/"}, {"dumps/b.txt", "dumps/one"}},
        {"directories after --sysroot", {"--sysroot", "dumps/"}, {"dumps/one"}},
        {"directories after --fleet", {"--fleet", "dumps/"}, {"dumps/one"}},
        {"directories after --fleet=", {"--fleet", "=", "d"}, {"dumps"}},
        {"the processors online after --jobs", {"--fleet", "dumps", "--jobs", ""}, {online}},
        {"a method after --fleet's folders", {"--fleet", "dumps", "dumps/one", "MacMod"}, {"MacModel"}},
        {"host versions", {"--host-version", "n"}, {"none"}},
        {"nothing for seconds", {"--every", ""}, {}},
        {"an abbreviation", {"--mach"}, {"--machine"}},
        {"files after an abbreviation", {"--mach", "a"}, {"a.txt", "ab.txt"}},
        {"files after an abbreviation and =", {"--machi", "=", "a"}, {"a.txt", "ab.txt"}},
        {"directories after an abbreviation", {"--sys", "dumps/"}, {"dumps/one"}},
        {"host versions after an abbreviation", {"--host", "n"}, {"none"}},
        {"files and folders after --plugin", {"--plugin", "d"}, {"dumps"}},
        {"OLD after --compare", {"--compare", "a"}, {"a.txt", "ab.txt"}},
        {"live for OLD", {"--compare", "l"}, {"live"}},
        {"NEW after OLD", {"--compare", "live", "dumps/"}, {"dumps/b.txt", "dumps/one"}},
        {"OLD after an abbreviated --compare", {"--comp", "l"}, {"live"}},
        {"OLD after an option's value", {"--host-version", "2013.0", "--compare", "a"}, {"a.txt", "ab.txt"}},
        {"OLD after an option's value given with =", {"--host-version", "=", "2013.0", "--compare", "l"}, {"live"}},
        {"a method after OLD and NEW", {"--compare", "live", "a.txt", "MacMod"}, {"MacModel"}},
        {"a method without --compare", {"l"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Complete(c.words), c.expected);
    }
}

// A name with blanks or shell characters is offered whole and never run, typed quoted or not, and
// readline is asked to quote what it inserts as a file name.
TEST_F(CompletionTest, BashOffersFileNamesWholeForTheShellToQuote) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> expected;
    };
    const std::string shellName = kShellName;
    const Case cases[] = {
        {"a name with a blank", {"--machine", "my"}, {"my file.txt"}},
        {"typed in single quotes", {"--machine", "'my f"}, {"my file.txt"}},
        {"typed in double quotes", {"--machine", "\"my f"}, {"my file.txt"}},
        {"typed with a backslash", {"--machine", "my\\ f"}, {"my file.txt"}},
        {"a name of shell characters", {"--machine", "x"}, {shellName}},
        {"typed with a backslash before each", {"--machine", "x\\;\\$\\(touch"}, {shellName}},
        {"as --compare's OLD", {"--compare", "x;"}, {shellName}},
        {"after --plugin", {"--plugin", "x"}, {shellName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Complete(c.words), c.expected);
        EXPECT_EQ(asked_, "-o filenames\n");
        EXPECT_NE(access((folder_ + "/pwned").c_str(), F_OK), 0);
    }
    // Words that are no file names are not handed over as such.
    Complete({"Physical"});
    EXPECT_EQ(asked_, "");
}

// Every option of --help is offered on "--".
TEST_F(CompletionTest, BashOffersEveryOption) {
    CommandResult help = testing_support::RunPluginHost("--help");
    std::vector<std::string> options;
    std::istringstream lines(help.output);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("--");
        if (line.rfind("  -", 0) != 0 || at == std::string::npos) continue;
        options.push_back(line.substr(at, line.find_first_of(" ", at) - at));
    }
    std::sort(options.begin(), options.end());
    ASSERT_EQ(options.size(), 20u);
    EXPECT_EQ(Complete({"--"}), options);

    const std::string text = testing_support::ReadFile(std::string(SITQX_COMPLETIONS) + "/_plugin-host");
    // Each option stands in an entry of _arguments: followed by its text "[", its value "=[", or
    // the end of a pair of names "}".
    for (const auto& option : options) {
        bool offered = false;
        for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
            char next = text[at + option.size()];
            offered = offered || next == '[' || next == '=' || next == '}';
        }
        EXPECT_TRUE(offered) << option;
    }
    EXPECT_EQ(text.rfind("#compdef plugin-host\n", 0), 0u);
    if (RunCommand("zsh -c true").status == 0) {
        EXPECT_EQ(RunCommand("zsh -n " + Quoted(std::string(SITQX_COMPLETIONS) + "/_plugin-host"), true).output, "");
    }
}

}  // namespace
