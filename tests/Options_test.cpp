// The command-line host's options as GNU tools take them: both forms of a value, abbreviations,
// short options alone and together, "--" ending the options, options among the calls; and the
// one line of each refusal, with the nearest option where one is close.
#include "cli/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One parse flattened to plain strings, so that a table row can state the whole outcome and
// compare it at once. After a refusal only the error is filled.
struct Parsed {
    std::vector<std::string> options;  // "--name" or "--name=value", in the order given
    std::vector<std::string> calls;
    std::string error;
    bool operator==(const Parsed& other) const {
        return options == other.options && calls == other.calls && error == other.error;
    }
};

// GoogleTest prints values through this operator when a comparison fails; without it a failed row
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Parsed& parsed) {
    out << "options:";
    for (const auto& option : parsed.options) out << " " << option;
    out << "; calls:";
    for (const auto& call : parsed.calls) out << " " << call;
    return out << "; error: " << parsed.error;
}

// Takes the words by value because the program name is put in front of them. The pointers in argv
// lead into these strings, so words must not change once argv is filled.
Parsed Parse(std::vector<std::string> words) {
    // The parser expects what main receives, where element 0 is the program and the first real
    // word is element 1.
    words.insert(words.begin(), "plugin-host");
    std::vector<const char*> argv;
    for (const auto& word : words) argv.push_back(word.c_str());
    // The closing null is part of main's contract too, but it is not counted: the count passed
    // below is words.size().
    argv.push_back(nullptr);
    cli::CommandLine commandLine;
    Parsed parsed;
    // Options and calls accepted before the error are not copied. That is why {"--json", "-jx"}
    // expects empty lists although --json itself was good.
    if (!cli::ParseCommandLine(int(words.size()), argv.data(), commandLine, parsed.error))
        return parsed;
    // An option that takes an argument is written with "=" even when its value is empty, so
    // "--plugin=" stays distinct from a switch, which is written as its name alone.
    for (const auto& [option, value] : commandLine.options)
        parsed.options.push_back(option->argument ? std::string(option->name) + "=" + value
                                                  : std::string(option->name));
    parsed.calls = commandLine.calls;
    // EXPECT_EQ on two const char* compares addresses, not text. It fails if the parser moves
    // calls behind options inside argv, as GNU getopt does, even though the words would be the
    // same.
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(argv[i], words[i].c_str()) << "argv is kept";
    return parsed;
}

// Abbreviations come back under the full name, so --ev is expected as --every. A prefix must fit
// one option only: --h fits both --host-version and --help and is refused with both named. Errors
// quote the option without its value, so --evry=1 is reported as --evry.
TEST(OptionsTest, FormsOfOptionsAsGnuToolsTakeThem) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        Parsed expected;
    };
    const Case cases[] = {
        {"value after a blank", {"--every", "1", "OSName"}, {{"--every=1"}, {"OSName"}, ""}},
        {"value after =", {"--every=1", "OSName"}, {{"--every=1"}, {"OSName"}, ""}},
        {"empty value after =", {"--plugin=", "OSName"}, {{"--plugin="}, {"OSName"}, ""}},
        {"a value that looks like an option", {"--machine", "-"}, {{"--machine=-"}, {}, ""}},
        {"abbreviation", {"--ev", "1", "--cou=2", "--js"}, {{"--every=1", "--count=2", "--json"}, {}, ""}},
        {"short options", {"-j", "-n", "-h", "-V"}, {{"--json", "--value", "--help", "--version"}, {}, ""}},
        {"short options together", {"-jn"}, {{"--json", "--value"}, {}, ""}},
        {"options after and among calls", {"OSName", "--json", "HostName"}, {{"--json"}, {"OSName", "HostName"}, ""}},
        {"calls keep their order", {"B", "-j", "A", "C"}, {{"--json"}, {"B", "A", "C"}, ""}},
        {"-- ends the options", {"-j", "--", "--json", "-n"}, {{"--json"}, {"--json", "-n"}, ""}},
        {"an option twice", {"--machine", "a", "--machine=b"}, {{"--machine=a", "--machine=b"}, {}, ""}},
        {"a lone dash is a call", {"-"}, {{}, {"-"}, ""}},
        {"unknown option", {"--frobnicate"}, {{}, {}, "unknown option --frobnicate (see --help)"}},
        {"misspelt option", {"--jsno"}, {{}, {}, "unknown option --jsno; did you mean --json? (see --help)"}},
        {"misspelt option with a value", {"--evry=1"}, {{}, {}, "unknown option --evry; did you mean --every? (see --help)"}},
        {"ambiguous abbreviation", {"--h"}, {{}, {}, "option --h is ambiguous: --host-version, --help"}},
        {"switch given a value", {"--json=yes"}, {{}, {}, "--json takes no value"}},
        {"abbreviated switch given a value", {"--tr=1"}, {{}, {}, "--trace takes no value"}},
        {"missing value", {"--every"}, {{}, {}, "--every needs a value: --every SECONDS"}},
        {"missing value of an abbreviation", {"--sys"}, {{}, {}, "--sysroot needs a value: --sysroot DIR"}},
        {"unknown short option", {"-x"}, {{}, {}, "unknown option -x (see --help)"}},
        {"unknown short option after a long one", {"--json", "-jx"}, {{}, {}, "unknown option -x (see --help)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.words), c.expected);
    }
}

// A second command line in one process is read afresh.
TEST(OptionsTest, EachCommandLineIsReadAfresh) {
    // The first line fails after -j was already accepted. Any state the parser kept between calls
    // would show up in the second result as a stray --json or an old error.
    EXPECT_EQ(Parse({"-j", "--every"}).error, "--every needs a value: --every SECONDS");
    EXPECT_EQ(Parse({"OSName"}), (Parsed{{}, {"OSName"}, ""}));
}

TEST(OptionsTest, HelpFitsEightyColumns) {
    std::string help = cli::HelpText();
    size_t start = 0, lines = 0;
    // end - start is the line's length in bytes without its newline, so a line of exactly 80
    // passes. The loop stops at the last newline, leaving start just behind it.
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    // Text after the last newline would leave start short of the size. An empty help text passes
    // here but fails the next check, as 0 lines cannot exceed the number of options.
    EXPECT_EQ(start, help.size()) << "every line ends";
    EXPECT_GT(lines, cli::Options().size());
}

}  // namespace
