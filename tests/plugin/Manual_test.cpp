// The command-line host's --help, --version and manual page say the same things: the same options
// with the same arguments in the same order, each described first by its --help line; the same
// exit statuses; the same version. The page formats without a warning, and the parser's messages
// name what the option table says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Archives.h"
#include "tests/support/Commands.h"
#include "tests/support/Files.h"
#include "tests/support/PluginHost.h"

namespace {

using testing_support::CommandResult;
using testing_support::Quoted;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::RunPluginHost;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A tag and the text after it: an option with its argument and its description, or an exit status
// and its meaning.
struct Entry {
    std::string tag;
    std::string text;
};

// Manual text without its font changes and character escapes.
std::string Plain(std::string text) {
    static const std::pair<const char*, const char*> kEscapes[] = {
        {"\\fB", ""}, {"\\fI", ""},   {"\\fR", ""}, {"\\fP", ""},
        {"\\-", "-"}, {"\\(aq", "'"}, {"\\&", ""},  {"\\e", "\\"},
    };
    for (const auto& [escape, plain] : kEscapes)
        for (size_t at; (at = text.find(escape)) != std::string::npos;)
            text.replace(at, std::strlen(escape), plain);
    return text;
}

// The tagged paragraphs (.TP) of one section of the manual page: each tag, and the text lines that
// follow it up to the next request, joined by spaces.
std::vector<Entry> ManualSection(const std::string& title) {
    std::vector<Entry> entries;
    bool inSection = false, inText = false;
    auto lines = Lines(ReadFile(SITQX_MANUAL));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind(".SH ", 0) == 0) {
            std::string name = line.substr(4);
            if (name.size() > 1 && name.front() == '"') name = name.substr(1, name.size() - 2);
            inSection = name == title;
            inText = false;
        } else if (inSection && line == ".TP" && i + 1 < lines.size()) {
            std::string tag = lines[++i];
            if (tag.rfind(".B ", 0) == 0) tag = tag.substr(3);
            entries.push_back({Plain(tag), ""});
            inText = true;
        } else if (inSection && inText && !line.empty() && line[0] != '.') {
            std::string& text = entries.back().text;
            text += (text.empty() ? "" : " ") + Plain(line);
        } else if (line.rfind(".", 0) == 0) {
            inText = false;
        }
    }
    return entries;
}

// The rows of one list of --help ("options:" or "exit status:"), each split at the first run of
// two blanks after the tag, its text continued on the lines indented below it.
std::vector<Entry> HelpList(const std::string& heading) {
    std::vector<Entry> entries;
    bool inList = false;
    static const std::regex kRow("  (\\S+(?: \\S+)?)  +(\\S.*)");
    static const std::regex kContinued("   +(\\S.*)");
    for (const auto& line : Lines(RunPluginHost("--help").output)) {
        std::smatch match;
        if (line == heading)
            inList = true;
        else if (line.empty())
            inList = false;
        else if (inList && std::regex_match(line, match, kRow))
            entries.push_back({match[1], match[2]});
        else if (inList && !entries.empty() && std::regex_match(line, match, kContinued))
            entries.back().text += " " + match[1].str();
        else if (inList)
            entries.push_back({"(not a row)", line});
    }
    return entries;
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// The manual describes each row first with the row's --help line, as a sentence.
void ExpectSameRows(const std::vector<Entry>& help, const std::vector<Entry>& manual) {
    std::vector<std::string> helpTags, manualTags;
    for (const auto& entry : help) helpTags.push_back(entry.tag);
    for (const auto& entry : manual) manualTags.push_back(entry.tag);
    ASSERT_EQ(helpTags, manualTags);
    for (size_t i = 0; i < help.size(); ++i) {
        SCOPED_TRACE(help[i].tag);
        EXPECT_EQ(manual[i].text.substr(0, help[i].text.size()), Capitalised(help[i].text));
    }
}

TEST(ManualTest, HelpListsTheOptionsOfTheManualInItsOrder) {
    auto help = HelpList("options:");
    ASSERT_EQ(help.size(), 20u) << "every option of the command-line host, one row each";
    ExpectSameRows(help, ManualSection("OPTIONS"));
}

TEST(ManualTest, HelpListsTheExitStatusesOfTheManual) {
    auto help = HelpList("exit status:");
    ASSERT_EQ(help.size(), 9u);
    ExpectSameRows(help, ManualSection("EXIT STATUS"));
}

TEST(ManualTest, HelpAndVersionPrintOnlyToStandardOutput) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        CommandResult quiet = RunPluginHost(option), joined = RunPluginHost(option, true);
        EXPECT_EQ(quiet.status, 0);
        EXPECT_EQ(joined.output, quiet.output);
        EXPECT_FALSE(quiet.output.empty());
    }
}

// --version names the program's version, the one on the manual page, the newest interface
// version a host of any version offers, and whether the build reads archives (it does where it
// has libarchive, with which the tests make theirs).
TEST(ManualTest, VersionAgreesWithTheManualAndTheHost) {
    std::smatch match;
    std::string manual = ReadFile(SITQX_MANUAL);
    ASSERT_TRUE(std::regex_search(manual, match,
                                  std::regex("\n\\.TH .* \"SystemInformationTQX ([^\"]+)\"")));
    std::string manualVersion = match[1];
    EXPECT_EQ(manualVersion, SITQX_VERSION);

    int newest = 0;
    for (const char* version : {"none", "2011.4", "2012.0", "2013.0", "2013.03", "2099"}) {
        CommandResult run = RunPluginHost(std::string("--json --host-version ") + version);
        ASSERT_EQ(run.status, 0) << version;
        newest = std::max(newest, nlohmann::json::parse(run.output)["interfaceVersion"].get<int>());
    }
    CommandResult run = RunPluginHost("--version");
    ASSERT_EQ(run.status, 0);
    const std::string archives = testing_support::CanMakeArchives() ? "zip, tar, tar.gz, tar.xz, gz" : "not in this build";
    EXPECT_EQ(run.output, "plugin-host " + manualVersion + "\nplugin interface version " +
                              std::to_string(newest) + "\narchives: " + archives + "\n");
}

// The page's METHODS section is the module's table, as --list prints it.
TEST(ManualTest, MethodsAreTheModuleTable) {
    std::vector<std::string> section;
    bool inSection = false, inList = false;
    for (const auto& line : Lines(ReadFile(SITQX_MANUAL))) {
        if (line.rfind(".SH ", 0) == 0) inSection = line == ".SH METHODS";
        if (!inSection) continue;
        if (line == ".nf" || line == ".fi") inList = line == ".nf";
        else if (inList) section.push_back(Plain(line));
    }
    CommandResult list = RunPluginHost("--list");
    ASSERT_EQ(list.status, 0);
    EXPECT_EQ(section, Lines(list.output));
    EXPECT_EQ(section.size(), 59u);
}

TEST(ManualTest, PageFormatsWithoutWarnings) {
    CommandResult run = RunCommand("groff -man -ww -z " + Quoted(SITQX_MANUAL), true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
}

// An option without its argument is refused with the option's name and its argument from the
// table, and an option the table does not hold is refused by name; --help and --version anywhere
// on a well-formed line win over everything else on it.
TEST(ManualTest, ParserMessagesComeFromTheOptionTable) {
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string output;
    };
    std::vector<Case> cases = {
        {"unknown option", "--plugins x", 2,
         "plugin-host: unknown option --plugins; did you mean --plugin? (see --help)\n"},
        {"unknown short option", "-x", 2, "plugin-host: unknown option -x (see --help)\n"},
        {"help after a call", "OSName --help", 0, RunPluginHost("--help").output},
        {"version after a switch", "--json --version", 0, RunPluginHost("--version").output},
        {"help before a bad value", "--help --host-version soon", 0, RunPluginHost("--help").output},
        {"bad value before help", "--host-version soon --help", 2,
         "plugin-host: --host-version takes a number from 0 to below 10000 or none, not soon\n"},
        {"bad line before help", "--frobnicate --help", 2,
         "plugin-host: unknown option --frobnicate (see --help)\n"},
    };
    for (const auto& option : HelpList("options:")) {
        auto blank = option.tag.find(' ');
        if (blank == std::string::npos || option.tag.find(',') != std::string::npos) continue;
        std::string name = option.tag.substr(0, blank);
        cases.push_back(
            {"no value", name, 2, "plugin-host: " + name + " needs a value: " + option.tag + "\n"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (": " + c.arguments));
        CommandResult run = RunPluginHost(c.arguments, true);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, c.output);
    }
}

}  // namespace
