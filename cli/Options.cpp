/*
 * Holds the option table and what is derived from it: the tables handed to getopt_long, the error
 * texts and the help. ParseCommandLine builds getopt_long's short and long lists from Options(),
 * then turns each value that comes back into a table entry through ValueOf and OptionOfValue,
 * which must agree. It gathers options and calls in the order given and does not check what the
 * values mean. HelpText lays out the same table and the exit statuses through Synopsis and
 * HelpRow, so a new row in the table reaches parsing, suggestions and help together.
 */
#include "cli/Options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>

#include "cli/Suggestion.h"
#include "host/Runtime.h"
#include "macos/sources/described/assembly/Archive.h"

#ifndef SITQX_VERSION
#error "SITQX_VERSION must name the program's version"
#endif

namespace cli {

// Each row is the long name with its dashes, the short name or 0, the argument's name or null when
// the option takes none, and the help text. The table is built once and never changed, so the
// pointers to its rows that ParseCommandLine hands out stay valid.
const std::vector<Option>& Options() {
    static const std::vector<Option> kOptions = {
        {"--plugin", 0, "PATH",
         "the plugin to load (a name without a slash: a file in the working directory)"},
        {"--host-version", 0, "V|none",
         "play a host of that version (default 2013.03), or one without a version"},
        {"--machine", 0, "FILE",
         "answer from a machine file, a Mac's ioreg/sysctl/sw_vers/vm_stat output or System "
         "Report, or a folder or archive of them (- for standard input); repeatable: later facts "
         "win; a System Report only fills what exact sources leave; files of different Macs are "
         "refused (see --fleet)"},
        {"--describe", 0, nullptr, "print the machine in force as a machine file (JSON) and exit"},
        {"--sysroot", 0, "DIR", "read the live machine's files (/proc, /sys, /etc) below DIR"},
        {"--json", 'j', nullptr, "print one JSON object (with --every: one JSON object per line)"},
        {"--value", 'n', nullptr, "print only the values of the calls, one per line"},
        {"--list", 0, nullptr, "print every method's declaration, one per line, and exit"},
        {"--explain", 0, nullptr,
         "explain each CALL: the facts it read, the service calls that asked, where each came "
         "from"},
        {"--compare", 0, nullptr,
         "the first two words are OLD and NEW (each what --machine takes, or live): print every "
         "answer that differs, and why MachineID moved; 0 equal, 1 different"},
        {"--fleet", 0, "DIR",
         "answer every Mac found below DIR and the folders that follow it, one row each (with "
         "--value a tab-separated line, with --json an object a line); without CALLs, MacModel, "
         "MacSerialNumber, OSVersionString, PhysicalRAM, ProcessorCount, CPUSpeed, "
         "MACAddressString, HardDiscSerial and MachineID"},
        {"--jobs", 0, "N",
         "with --fleet: answer in N worker processes (default: the processors online, at most "
         "1024)"},
        {"--every", 0, "SECONDS",
         "evaluate the calls again every SECONDS (fractions allowed), one line per round"},
        {"--count", 0, "N", "with --every: N rounds (default: until interrupted)"},
        {"--timestamp", 't', nullptr,
         "with --every: begin each round's line with its time (RFC 3339, UTC, to the millisecond)"},
        {"--quiet", 'q', nullptr, "print no warnings (errors are still printed)"},
        {"--verbose", 0, nullptr,
         "with CALLs: print the header (plugin, host version, interface version, module) before "
         "their lines"},
        {"--trace", 0, nullptr, "print every service call to standard error"},
        {"--version", 'V', nullptr, "print the program's and the interface's version and exit"},
        {"--help", 'h', nullptr, "print this list and exit"},
    };
    return kOptions;
}

// HelpText prints these in this order and leaves three columns for the number.
const std::vector<ExitStatus>& ExitStatuses() {
    static const std::vector<ExitStatus> kStatuses = {
        {0, "success"},
        {1, "the plugin cannot be loaded"},
        {2, "usage error, unknown method, bad option value, or a machine file that cannot be read "
            "(with --fleet: some file or entry could not be read; the other Macs are answered)"},
        {3, "the plugin misused the host or left objects alive at exit"},
        {4, "standard output could not be written"},
        {129, "a watch was ended by SIGHUP"},
        {130, "a watch was interrupted (SIGINT)"},
        {141, "the reader of standard output went away (SIGPIPE)"},
        {143, "a watch was ended by SIGTERM"},
    };
    return kStatuses;
}

namespace {

// getopt_long's value for an option without a short name: above every character.
constexpr int kLongOnly = 256;

// The short name's character, or 256 plus the row: -j is 106, while --plugin in row 0 is 256 and
// --host-version in row 1 is 257. Every option needs a value of its own, or OptionOfValue would
// return the earlier row.
int ValueOf(size_t index) {
    const Option& option = Options()[index];
    return option.shortName ? option.shortName : kLongOnly + int(index);
}

const Option* OptionOfValue(int value) {
    for (size_t i = 0; i < Options().size(); ++i)
        if (ValueOf(i) == value) return &Options()[i];
    return nullptr;
}

std::vector<std::string> LongNames() {
    std::vector<std::string> names;
    for (const auto& option : Options()) names.push_back(option.name);
    return names;
}

// Why the long option of that argument ("--name" or "--name=value") was refused.
std::string LongOptionProblem(const std::string& argument) {
    std::string name = argument.substr(0, argument.find('='));
    std::vector<const Option*> starting;
    for (const auto& option : Options()) {
        // A full name outranks longer names that merely begin with it, so candidates gathered so
        // far are dropped.
        if (name == option.name) {
            starting = {&option};
            break;
        }
        if (std::strncmp(option.name, name.c_str(), name.size()) == 0) starting.push_back(&option);
    }
    // The name fits one option that takes no value, so the refusal came from the "=value" part, as
    // in "--json=1".
    if (starting.size() == 1 && !starting[0]->argument)
        return std::string(starting[0]->name) + " takes no value";
    // getopt_long accepts shortened names, so a beginning may fit several: "--ver" gives "option
    // --ver is ambiguous: --verbose, --version".
    if (starting.size() > 1) {
        std::string names;
        for (const Option* option : starting) names += (names.empty() ? "" : ", ") + std::string(option->name);
        return "option " + name + " is ambiguous: " + names;
    }
    std::string message = "unknown option " + name;
    if (auto nearest = Nearest(name, LongNames())) message += "; did you mean " + *nearest + "?";
    return message + " (see --help)";
}

}  // namespace

// Gives "-j, --json" or "--jobs N". Error texts and the help share this form, and HelpText
// measures it for its column.
std::string Synopsis(const Option& option) {
    std::string tag = option.shortName ? std::string("-") + option.shortName + ", " : "";
    tag += option.name;
    return option.argument ? tag + " " + option.argument : tag;
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& commandLine,
                      std::string& error) {
    commandLine = {};
    // getopt_long reorders what it is given, so it works on a copy.
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char*> arguments;
    // These point into the strings of copies, which must not grow or go away while getopt_long
    // works. Only the pointers are reordered.
    for (auto& copy : copies) arguments.push_back(copy.data());
    // Ends the list as argv itself ends, with a null at index argc.
    arguments.push_back(nullptr);

    // "-" first: every argument that is not an option comes back in its place, as value 1, so the
    // calls keep their order whatever POSIXLY_CORRECT says; ":" then: a missing argument is told
    // apart from an unknown option.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    for (size_t i = 0; i < Options().size(); ++i) {
        const Option& entry = Options()[i];
        if (entry.shortName) {
            shortOptions += entry.shortName;
            if (entry.argument) shortOptions += ':';
        }
        // getopt_long wants the name without its dashes, hence + 2. The null flag pointer makes it
        // return the value rather than store it. For the short options the loop leaves "-:jntqVh".
        longOptions.push_back({entry.name + 2, entry.argument ? required_argument : no_argument,
                               nullptr, ValueOf(i)});
    }
    // getopt_long has no count to go by; a row of zeros ends the list.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // Keeps getopt_long from printing messages of its own; the caller gets the reason in error
    // instead.
    opterr = 0;
    optind = 0;  // starts getopt_long afresh, for a second command line in one process
    for (;;) {
        int value = getopt_long(argc, arguments.data(), shortOptions.c_str(), longOptions.data(),
                                nullptr);
        if (value == -1) break;
        if (value == 1) {
            // Words that are not options all land here. An option takes one value at most, so the
            // folders after the first of --fleet and the two words of --compare are found among
            // the calls, in their order.
            commandLine.calls.push_back(optarg);
            continue;
        }
        // For a long option, optind is already past the refused argument, so this is its text.
        // Inside an unfinished cluster such as -xj it is not, and this is the argument before.
        const std::string given = arguments[optind - 1] ? arguments[optind - 1] : "";
        // optopt holds the value of the option whose argument is missing, which leads back to its
        // row and Synopsis.
        if (value == ':') {
            const Option* option = OptionOfValue(optopt);
            error = option ? std::string(option->name) + " needs a value: " + Synopsis(*option)
                           : "an option needs a value (see --help)";
            return false;
        }
        if (value == '?') {
            // A long option refused leaves optopt 0 (unknown, ambiguous) or its own value (given
            // a value it does not take), and getopt_long is past its argument; a short one in a
            // cluster leaves its letter, which no option of the table has.
            if ((optopt == 0 || OptionOfValue(optopt)) && given.rfind("--", 0) == 0)
                error = LongOptionProblem(given);
            else
                error = std::string("unknown option -") + char(optopt) + " (see --help)";
            return false;
        }
        const Option* option = OptionOfValue(value);
        if (!option) {
            error = "unknown option " + given + " (see --help)";
            return false;
        }
        // An option without an argument gets "". Repeated options are kept one by one, so that a
        // repeatable one such as --machine loses nothing.
        commandLine.options.emplace_back(option, option->argument && optarg ? optarg : "");
    }
    // What follows "--" is left over when getopt_long stops; it is taken as calls, even where it
    // begins with a dash.
    for (int i = optind; i < argc; ++i) commandLine.calls.push_back(arguments[size_t(i)]);
    return true;
}

namespace {

constexpr size_t kColumns = 80;

// The text in lines of at most width columns, broken at blanks (a word longer than the width
// stands alone).
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // The 1 is the blank before the word. At width 10, "aaa bbb" (7) cannot take "cccc", since
        // 7 + 1 + 4 = 12, so "cccc" begins the next line.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the blank; after the last word this lies beyond the end and the loop stops.
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A row of --help: the tag, then the text wrapped at the column, continuation lines indented to it.
std::string HelpRow(const std::string& tag, const std::string& text, size_t column) {
    std::string row;
    // The column must be below kColumns, since the difference is unsigned and would wrap to a huge
    // width.
    auto lines = Wrapped(text, kColumns - column);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string left = i == 0 ? "  " + tag : "";
        // A tag that reaches the column still gets one blank before its text; the comparison also
        // keeps the subtraction from wrapping.
        row += left + std::string(column > left.size() ? column - left.size() : 1, ' ') + lines[i] + "\n";
    }
    return row;
}

}  // namespace

std::string HelpText() {
    size_t width = 0;
    for (const auto& option : Options()) width = std::max(width, Synopsis(option).size());
    std::string text =
        "usage: plugin-host [OPTION...] [CALL...]\n"
        "       plugin-host --fleet DIR... [OPTION...] [CALL...]\n"
        "Loads the SystemInformationTQX plugin and prints the module's constants and\n"
        "every method with its value, or the value of each CALL, such as PhysicalRAM or\n"
        "'ProcessorCount(2)'. plugin-host --list names the methods. With --fleet, every\n"
        "Mac described below the folders, one row each.\n"
        "\n"
        "options:\n";
    // Two columns of indent, the widest synopsis and a gap of two: "--host-version V|none" is 21
    // wide, so texts begin after 25 columns and have 55 to fill.
    for (const auto& option : Options()) text += HelpRow(Synopsis(option), option.text, 2 + width + 2);
    text += "\nexit status:\n";
    for (const auto& status : ExitStatuses())
        text += HelpRow(std::to_string(status.status), status.text, 2 + 3 + 2);
    return text;
}

// When ArchiveKindsRead returns nothing, the line says so instead of ending after the colon.
std::string VersionText() {
    std::string_view archives = macos::described::ArchiveKindsRead();
    return std::string("plugin-host ") + SITQX_VERSION + "\n" + "plugin interface version " +
           std::to_string(host::kNewestInterfaceVersion) + "\n" + "archives: " +
           (archives.empty() ? std::string("not in this build") : std::string(archives)) + "\n";
}

}  // namespace cli
