// The command-line host's options and exit statuses: one table each, which the parser, its error
// messages, --help and --version read, so what the program accepts and what it says it accepts
// cannot drift apart. The manual page lists the same rows in the same order.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace cli {

struct Option {
    const char* name;      // "--plugin"
    char shortName;        // 'j' for -j; 0 for none
    const char* argument;  // what follows it, as --help names it ("PATH"); nullptr for a switch
    const char* text;      // what --help says of it, wrapped to fit 80 columns
};

struct ExitStatus {
    int status;
    const char* text;
};

// Every option, in the order of --help and the manual.
const std::vector<Option>& Options();
// Every exit status, in increasing order.
const std::vector<ExitStatus>& ExitStatuses();

struct CommandLine {
    // The options in the order given, each with its argument (empty for a switch).
    std::vector<std::pair<const Option*, std::string>> options;
    // The other arguments: the method calls to evaluate.
    std::vector<std::string> calls;
};

// Reads argv[1..argc-1] as GNU tools do, with the C library's getopt_long: "--opt value" and
// "--opt=value", an unambiguous abbreviation of a long option, short options ("-jn"), options
// anywhere among the calls, and "--" ending the options (what follows is calls). An option given
// twice appears twice, and the caller decides what that means. On misuse (an unknown or ambiguous
// option, an option without its argument, a switch given a value) gives false with error set to
// one line that names the option, with the nearest option when one is close, without the
// program's name. argv is not changed.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& commandLine,
                      std::string& error);

// The option's tag in --help and the manual: "-j, --json" or "--plugin PATH".
std::string Synopsis(const Option& option);

// What --help prints: the usage line, every option and every exit status, each text wrapped to
// fit 80 columns with its continuation lines indented.
std::string HelpText();
// What --version prints: the program's version, then the highest plugin interface version this
// host offers.
std::string VersionText();

}  // namespace cli
