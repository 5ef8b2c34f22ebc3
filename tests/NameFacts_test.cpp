// The readers of a Linux machine's name sources, on text.
#include "macos/sources/live/NameFacts.h"

#include <gtest/gtest.h>

namespace {
using namespace macos::live;
using Text = std::optional<std::string>;

// FullNameFromComment keeps what stands before the first comma, or the whole comment when there is
// none. An empty first field gives nullopt, not an empty string, so a caller has one case to check
// for a missing name. Bytes beyond ASCII come back unchanged.
TEST(NameFactsTest, FullNameIsTheCommentsFirstField) {
    struct Case {
        const char* name;
        const char* comment;
        Text expected;
    };
    const Case cases[] = {
        {"name and office fields", "Ada Lovelace,Room 1,555-0100,", "Ada Lovelace"},
        {"name alone", "root", "root"},
        {"beyond ASCII", "Zo\xC3\xAB \xC3\x9Cnal,,,", "Zo\xC3\xAB \xC3\x9Cnal"},
        {"an empty first field", ",,,", std::nullopt},
        {"an empty comment", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FullNameFromComment(c.comment), c.expected);
    }
}

// PasswdEntryNames answers only for the uid in its third argument, 1000 here, and compares the
// whole field, so 10000 does not match. nullopt means that the line gives no usable entry for that
// user; a PasswdNames with an empty second member means that the entry was found but its full name
// is empty or uncertain.
TEST(NameFactsTest, PasswdEntryOfTheUser) {
    struct Case {
        const char* name;
        std::string line;
        // False when the line was cut short, so that its last field may be a fragment. A cut at
        // "Ada Lov" therefore gives the login name alone, while a cut after "Ada," keeps Ada,
        // because the comma proves that field complete. With true, the end of the line ends the
        // field as well.
        bool whole;
        std::optional<PasswdNames> expected;
    };
    // 2 << 20 is 2097152 characters. The whole line must return them all, which shows that length
    // alone is no reason to drop a name; the cut line takes just 100 of them as filler after the
    // comma.
    const std::string huge(2 << 20, 'x');
    const Case cases[] = {
        {"the user's entry", "ada:x:1000:1000:Ada Lovelace,Room 1,,:/home/ada:/bin/sh", true,
         PasswdNames{"ada", "Ada Lovelace"}},
        {"another user's entry", "bob:x:1001:1001:Bob,,,:/home/bob:/bin/sh", true, std::nullopt},
        {"a uid that only begins with the user's", "ada:x:10000:1000:Ada:/:/bin/sh", true,
         std::nullopt},
        {"an empty comment", "ada:x:1000:1000::/home/ada:/bin/sh", true, PasswdNames{"ada", {}}},
        {"a comment of one field", "ada:x:1000:1000:Ada:/home/ada:/bin/sh", true,
         PasswdNames{"ada", "Ada"}},
        {"cut inside the comment's first field", "ada:x:1000:1000:Ada Lov", false,
         PasswdNames{"ada", {}}},
        {"cut after the comment's first field", "ada:x:1000:1000:Ada," + huge.substr(0, 100),
         false, PasswdNames{"ada", "Ada"}},
        {"the whole line ends in the comment", "ada:x:1000:1000:Ada", true,
         PasswdNames{"ada", "Ada"}},
        {"a comment of megabytes, known whole", "ada:x:1000:1000:" + huge + ":/home/ada:/bin/sh",
         true, PasswdNames{"ada", huge}},
        {"cut before the comment", "ada:x:1000:10", false, std::nullopt},
        {"no name", ":x:1000:1000:Ada:/:/bin/sh", true, std::nullopt},
        {"a uid that is no number", "ada:x:1e3:1000:Ada:/:/bin/sh", true, std::nullopt},
        {"a comment line", "# ada:x:1000", true, std::nullopt},
        {"an empty line", "", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasswdEntryNames(c.line, c.whole, 1000), c.expected);
    }
}

// ShellAssignment follows the shell's quoting rules for a single word: adjacent quoted and bare
// parts join, and an unquoted blank ends the value, after which only a comment may follow. The
// last assignment decides even when it is malformed, so Lab followed by an open quote gives
// nullopt and not Lab. An empty value also gives nullopt.
TEST(NameFactsTest, ShellAssignments) {
    struct Case {
        const char* name;
        const char* text;
        Text expected;
    };
    // C++ escapes hide what the text holds. In the row on double quotes the file reads \"hi\" \$5
    // \n: the backslash goes before a quote or a dollar sign but stays before n, which gives "hi"
    // $5 \n. In single quotes a backslash is an ordinary character.
    const Case cases[] = {
        {"double quotes, as hostnamectl writes it", "PRETTY_HOSTNAME=\"Ada's Laptop\"\n",
         "Ada's Laptop"},
        {"among other assignments",
         "ICON_NAME=computer-laptop\nPRETTY_HOSTNAME=Lab\nCHASSIS=laptop\n",
         "Lab"},
        {"single quotes keep backslashes", "PRETTY_HOSTNAME='a\\b \"c\"'\n", "a\\b \"c\""},
        {"escapes in double quotes", "PRETTY_HOSTNAME=\"say \\\"hi\\\" \\$5 \\n\"\n",
         "say \"hi\" $5 \\n"},
        {"an escaped blank unquoted", "PRETTY_HOSTNAME=Ada\\ Lab\n", "Ada Lab"},
        {"quoted parts joined", "PRETTY_HOSTNAME=Ada\"'s \"'Lab'\n", "Ada's Lab"},
        {"beyond ASCII", "PRETTY_HOSTNAME=\"Zo\xC3\xAB's Mac\"\n", "Zo\xC3\xAB's Mac"},
        {"a comment after the value", "PRETTY_HOSTNAME=Lab  # set by hand\n", "Lab"},
        {"the last assignment wins", "PRETTY_HOSTNAME=Old\nPRETTY_HOSTNAME=New\n", "New"},
        {"leading blanks, a CRLF line end", "  PRETTY_HOSTNAME=Lab\r\n", "Lab"},
        {"no final newline", "PRETTY_HOSTNAME=Lab", "Lab"},
        {"a commented-out line", "#PRETTY_HOSTNAME=Lab\n", std::nullopt},
        {"a longer name is another name", "PRETTY_HOSTNAME_OLD=Lab\n", std::nullopt},
        {"empty", "PRETTY_HOSTNAME=\n", std::nullopt},
        {"empty quotes", "PRETTY_HOSTNAME=\"\"\n", std::nullopt},
        {"a comment as the value", "PRETTY_HOSTNAME=#Lab\n", std::nullopt},
        {"an open quote", "PRETTY_HOSTNAME=\"Lab\n", std::nullopt},
        {"two words", "PRETTY_HOSTNAME=Ada Lab\n", std::nullopt},
        {"a blank before the value", "PRETTY_HOSTNAME= Lab\n", std::nullopt},
        {"a trailing backslash", "PRETTY_HOSTNAME=Lab\\\n", std::nullopt},
        {"a later malformed assignment", "PRETTY_HOSTNAME=Lab\nPRETTY_HOSTNAME=\"x\n",
         std::nullopt},
        {"not assigned", "HOSTNAME=lab\n", std::nullopt},
        {"an empty file", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShellAssignment(c.text, "PRETTY_HOSTNAME"), c.expected);
    }
}

}  // namespace
