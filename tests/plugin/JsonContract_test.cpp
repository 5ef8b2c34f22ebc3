// The JSON the command-line host prints keeps the contract a consumer relies on: its JSON Schema,
// checked with Debian's python3-jsonschema, holds for the value of every method on every host
// version and for a run of calls; and the schema itself refuses the documents a broken host would
// print.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"

namespace {

using nlohmann::json;
using testing_support::CommandResult;
using testing_support::Quoted;
using testing_support::RunCommand;

using testing_support::RunPluginHost;

// The single quotes keep the shell from reading the parentheses and the inner double quotes as its
// own syntax. OSName has to stay first, since the refusal cases below edit calls[0] as a string
// value.
const std::string kCalls =
    "OSName DomainName MACAddress PhysicalRAM 'ProcessorCount(2)' MacVRAMSize isMacOSX "
    "'WinProductKey(\"a\", \"b\")' MachineID";

// One line per document: "valid", or "invalid: " and why.
CommandResult Check(const std::string& documents) {
    // The '%s' format passes backslashes and percent signs in the JSON through untouched. A
    // pipeline's status is that of its last command, so the result carries the checker's exit
    // status, not printf's.
    return RunCommand("printf '%s' " + Quoted(documents) + " | /usr/bin/python3 " +
                      Quoted(SITQX_JSON_CHECKER) + " " + Quoted(SITQX_JSON_SCHEMA));
}

// A failed ASSERT in the loop ends the whole test, so the cases after it are not run. That keeps
// the output of a failed run from reaching json::parse, which throws on text that is not JSON.
TEST(JsonContractTest, OutputOfEveryMethodAndOfCallsKeepsTheSchema) {
    struct Case {
        const char* name;
        std::string arguments;
        size_t methods;  // 0 for a run of calls
    };
    const Case cases[] = {
        {"newest host", "--json", 59},
        {"host of 2013.0", "--json --host-version 2013.0", 59},
        {"host of the legacy layout", "--json --host-version 2011.4", 59},
        {"host without a version", "--json --host-version none", 59},
        {"calls of every kind of value", "--json " + kCalls, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandResult run = RunPluginHost(c.arguments);
        ASSERT_EQ(run.status, 0);
        json document = json::parse(run.output);
        // A run of calls has no "methods" key, so value() falls back to the empty array and the
        // size is 0, as its case expects.
        EXPECT_EQ(document.value("methods", json::array()).size(), c.methods);
        CommandResult check = Check(run.output);
        EXPECT_EQ(check.output, "valid\n");
        EXPECT_EQ(check.status, 0);
    }
}

// --list --json: every declaration, in the order and the text of --list, keeps the schema.
TEST(JsonContractTest, DeclarationsKeepTheSchema) {
    // The plain listing is taken once, from the host with default settings, and serves both cases.
    // The 2011.4 host must therefore declare the same methods in the same order.
    CommandResult text = RunPluginHost("--list");
    ASSERT_EQ(text.status, 0);
    struct Case {
        const char* name;
        std::string arguments;
    };
    const Case cases[] = {
        {"newest host", "--list --json"},
        {"host of the legacy layout", "--list -j --host-version 2011.4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandResult run = RunPluginHost(c.arguments);
        ASSERT_EQ(run.status, 0);
        json document = json::parse(run.output);
        std::string declarations;
        // Joining the rows with newlines rebuilds the text of --list, so one comparison covers
        // order, count and spelling. Without a "declarations" array the loop adds nothing and the
        // comparison with the listing fails.
        for (const auto& row : document["declarations"]) declarations += row["declaration"].get<std::string>() + "\n";
        EXPECT_EQ(declarations, text.output);
        EXPECT_FALSE(document.contains("methods"));
        CommandResult check = Check(run.output);
        EXPECT_EQ(check.output, "valid\n");
        EXPECT_EQ(check.status, 0);
    }
    json document = json::parse(RunPluginHost("--list --json").output);
    // Stays null if no row bears the name; the lookups below then give null and size 0, which fail
    // the expectations.
    json processorCount;
    for (const auto& row : document["declarations"])
        if (row["name"] == "ProcessorCount") processorCount = row;
    EXPECT_EQ(processorCount["result"], "integer");
    // An ASSERT, because the next line reads the first parameter.
    ASSERT_EQ(processorCount["parameters"].size(), 1u);
    EXPECT_EQ(processorCount["parameters"][0]["type"], "integer");
}

// Each round of a watch is one line, and each keeps the schema, its time in UTC.
TEST(JsonContractTest, RoundsOfAWatchKeepTheSchema) {
    CommandResult run = RunPluginHost("--json --every 0.01 --count 3 " + kCalls);
    ASSERT_EQ(run.status, 0);
    size_t lines = 0;
    for (size_t at = 0; at < run.output.size(); at = run.output.find('\n', at) + 1) {
        json round = json::parse(run.output.substr(at, run.output.find('\n', at) - at));
        // The counter is raised before it is compared, so rounds must be numbered 1, 2, 3 without
        // a gap or a repeat.
        EXPECT_EQ(round["round"], ++lines);
    }
    EXPECT_EQ(lines, 3u);
    // All the rounds go to the checker in one piece, which answers with one verdict for each line.
    CommandResult check = Check(run.output);
    EXPECT_EQ(check.output, "valid\nvalid\nvalid\n");
    EXPECT_EQ(check.status, 0);
}

// The accepted documents matter as much as the refused ones: a schema that refused everything
// would pass the negative cases alone. Starting from the host's real output means a refusal comes
// from the one change a case makes, as the unchanged bases are cases too and must be valid.
TEST(JsonContractTest, SchemaRefusesWhatABrokenHostWouldPrint) {
    CommandResult run = RunPluginHost("--json " + kCalls);
    ASSERT_EQ(run.status, 0);
    const json calls = json::parse(run.output);
    // calls[0] is OSName, a string value; calls[1] DomainName, a null string.
    json round = {{"round", 1}, {"time", "2026-12-25T10:44:51.123Z"}, {"calls", calls["calls"]}};
    // A report of a plugin that did not register: it keeps the other top-level keys but has no
    // module, constants or calls. Putting "module" back, or adding "declarations", makes it
    // invalid.
    json unregistered = calls;
    for (const char* key : {"module", "constants", "calls"}) unregistered.erase(key);
    unregistered["registered"] = false;
    json methods = calls;
    methods.erase("calls");
    // The extra pair of braces makes this an array holding one object; with one pair fewer it
    // would be the object itself, and methods[0] in the cases would not find a row.
    methods["methods"] = {{{"name", "OSName"}, {"declaration", "OSName as string"}, {"value", nullptr}}};
    json declarations = calls;
    declarations.erase("calls");
    // Written by hand, with the default as the text "0" although the parameter is an integer. The
    // cases drop or alter one key of this row at a time.
    declarations["declarations"] = {
        {{"name", "ProcessorCount"}, {"declaration", "ProcessorCount(mode as integer = 0) as integer"},
         {"parameters", {{{"name", "mode"}, {"type", "integer"}, {"default", "0"}}}}, {"result", "integer"}}};

    struct Case {
        const char* name;
        json base;
        // Edits the case's own copy of the base, so no case sees the change of another and their
        // order does not matter.
        std::function<void(json&)> change;
        bool valid;
    };
    const Case cases[] = {
        {"as printed", calls, [](json&) {}, true},
        {"host without a version", calls, [](json& d) { d["hostVersion"] = nullptr; }, true},
        {"plugin that reported no version", calls, [](json& d) { d["reportedVersion"] = nullptr; },
         true},
        {"host version as text", calls, [](json& d) { d["hostVersion"] = "2013.03"; }, false},
        {"interface version out of range", calls, [](json& d) { d["interfaceVersion"] = 13; },
         false},
        {"no plugin key", calls, [](json& d) { d.erase("plugin"); }, false},
        {"key of no meaning", calls, [](json& d) { d["extra"] = 1; }, false},
        {"string without exact", calls, [](json& d) { d["calls"][0]["value"].erase("exact"); },
         false},
        {"null text said to be exact", calls,
         [](json& d) { d["calls"][0]["value"]["text"] = nullptr; }, false},
        {"null text, not exact", calls,
         [](json& d) {
             d["calls"][0]["value"]["text"] = nullptr;
             // Needed along with the null text: with "exact" left as printed, this would be the
             // document of the case before, which is refused.
             d["calls"][0]["value"]["exact"] = false;
         },
         true},
        {"upper-case hex", calls, [](json& d) { d["calls"][0]["value"]["hex"] = "4D"; }, false},
        {"odd count of hex digits", calls, [](json& d) { d["calls"][0]["value"]["hex"] = "4d6"; },
         false},
        {"negative encoding", calls, [](json& d) { d["calls"][0]["value"]["encoding"] = -1; },
         false},
        {"string value with a key of no meaning", calls,
         [](json& d) { d["calls"][0]["value"]["bytes"] = 8; }, false},
        {"string as plain text", calls, [](json& d) { d["calls"][0]["value"] = "Mac OS X"; },
         false},
        {"call without its text", calls, [](json& d) { d["calls"][0].erase("call"); }, false},
        {"call without its method's name", calls, [](json& d) { d["calls"][0].erase("name"); },
         false},
        {"call without its arguments", calls, [](json& d) { d["calls"][0].erase("arguments"); },
         false},
        {"call with an argument of no kind a call has", calls,
         [](json& d) { d["calls"][0]["arguments"] = {true}; }, false},
        {"call with a number and a text", calls,
         [](json& d) { d["calls"][0]["arguments"] = {2, "a"}; }, true},
        {"registered without a module", calls, [](json& d) { d.erase("module"); }, false},
        {"both methods and calls", calls, [](json& d) { d["methods"] = json::array(); }, false},
        {"constant without its name", calls, [](json& d) { d["constants"][0].erase("name"); },
         false},
        {"declarations", declarations, [](json&) {}, true},
        {"a declaration that does not parse", declarations,
         [](json& d) { d["declarations"][0] = {{"name", "X"}, {"declaration", "X as"}}; }, true},
        {"declarations and calls", declarations, [](json& d) { d["calls"] = json::array(); }, false},
        {"a declaration of no type the host has", declarations,
         [](json& d) { d["declarations"][0]["result"] = "long"; }, false},
        {"a result without parameters", declarations,
         [](json& d) { d["declarations"][0].erase("parameters"); }, false},
        {"a parameter without its type", declarations,
         [](json& d) { d["declarations"][0]["parameters"][0].erase("type"); }, false},
        {"not registered, with declarations", unregistered,
         [](json& d) { d["declarations"] = json::array(); }, false},
        {"not registered", unregistered, [](json&) {}, true},
        {"not registered, with a module", unregistered, [](json& d) { d["module"] = "M"; }, false},
        {"method list", methods, [](json&) {}, true},
        {"method without its name", methods, [](json& d) { d["methods"][0].erase("name"); },
         false},
        {"method that failed", methods,
         [](json& d) { d["methods"][0]["error"] = "no such argument"; }, true},
        {"method that failed with a value", methods,
         [](json& d) {
             d["methods"][0]["error"] = "no such argument";
             // An error may stand beside the null value of the base, as the case before shows, but
             // not beside a real one such as 1.
             d["methods"][0]["value"] = 1;
         },
         false},
        {"round", round, [](json&) {}, true},
        {"round 0", round, [](json& d) { d["round"] = 0; }, false},
        {"round with a report's key", round, [](json& d) { d["plugin"] = "x"; }, false},
        {"round without calls", round, [](json& d) { d.erase("calls"); }, false},
        {"round without its time", round, [](json& d) { d.erase("time"); }, false},
        {"round at a time with an offset", round,
         [](json& d) { d["time"] = "2026-12-25T11:44:51.123+01:00"; }, false},
        {"round at a time of no date", round, [](json& d) { d["time"] = "yesterday"; }, false},
    };
    std::string documents, expected;
    for (const auto& c : cases) {
        json document = c.base;
        c.change(document);
        // dump() without an indent writes no line breaks, so the newline added here is the only
        // separator and each document stays on one line.
        documents += document.dump() + "\n";
        expected += std::string(c.name) + ": " + (c.valid ? "valid" : "invalid") + "\n";
    }
    // One run of the checker judges all the cases, so it must go on after an invalid document for
    // the verdicts to line up with the cases.
    CommandResult check = Check(documents);
    // Each verdict beside the name of its case, so a failure names the case.
    std::string verdicts;
    size_t row = 0, start = 0;
    for (size_t end; (end = check.output.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = check.output.substr(start, end - start);
        // Cutting at the colon drops the reason, whose wording is not compared: "invalid: why"
        // becomes "invalid", while "valid" has no colon and is kept whole. For the case "round 0"
        // the line built is "round 0: invalid". A verdict beyond the last case is labelled
        // "(extra)" instead of reading past the array.
        verdicts += std::string(row < std::size(cases) ? cases[row].name : "(extra)") + ": " +
                    line.substr(0, line.find(':')) + "\n";
        ++row;
    }
    // Too few verdicts fail here as well, since the text then ends before the expected one does.
    EXPECT_EQ(verdicts, expected);
    // One invalid document among the valid ones is enough for status 1; the tests above expect 0,
    // as all their documents are valid.
    EXPECT_EQ(check.status, 1);
}

}  // namespace
