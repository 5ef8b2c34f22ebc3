// plugin-host --fleet over folders made in the test from the shared captures: one record a Mac,
// named by its folder, in path order; each answered as --machine answers its files alone; the
// three forms of output, the flags across the fleet, what could not be read, the usage errors,
// and the same output whatever the number of workers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using nlohmann::json;
using testing_support::CaptureText;
using testing_support::ProgramRun;
using testing_support::Quoted;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;

const char* const kMiniIoreg = "macmini3-1_10.7_ioreg-lw0.txt";
const char* const kMiniSysctl = "macmini3-1_10.7_sysctl.txt";
const char* const kBook = "macbookpro8-3_10.6.6_ioreg-l.txt";
const char* const kG5 = "powermac11-2_10.5.8_system_profiler.txt";
const char* const kVmStat = "intel-mac_vm_stat.txt";

// Where each capture goes below the test's folder: {"fleet/mini/x.txt", kMiniIoreg}.
using Layout = std::vector<std::pair<std::string, std::string>>;

void Build(const TemporaryFolder& top, const Layout& layout) {
    for (const auto& [path, capture] : layout) {
        std::string text = CaptureText(capture);
        ASSERT_FALSE(text.empty()) << capture;
        top.Write(path, text);
    }
}

// plugin-host run in the test's folder, so the fleet's folders are named as a person names them.
ProgramRun RunIn(const TemporaryFolder& top, const std::string& arguments) {
    return RunProgram("cd " + Quoted(top.path()) + " && " + testing_support::PluginHostCommand(arguments));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<json> Records(const std::string& output) {
    std::vector<json> records;
    for (const auto& line : Lines(output)) records.push_back(json::parse(line));
    return records;
}

bool AnyHas(const json& texts, const std::string& part) {
    for (const auto& text : texts)
        if (text.get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

const Layout kThreeMacs = {
    {"fleet/mini/" + std::string(kMiniIoreg), kMiniIoreg},
    {"fleet/mini/" + std::string(kMiniSysctl), kMiniSysctl},
    {"fleet/book/" + std::string(kBook), kBook},
    {"fleet/g5/" + std::string(kG5), kG5},
};

TEST(FleetCommandTest, OneRecordAMacNamedByItsFolder) {
    struct Expected {
        std::string name;
        size_t files;
        std::string warning;  // a part of one of its warnings; "" for none expected
    };
    struct Case {
        const char* name;
        Layout layout;
        std::string dirs;
        std::vector<Expected> records;
    };
    const std::string ofNone = "intel-mac_vm_stat.txt: states no Mac of its own";
    const Case cases[] = {
        {"flat files per Mac", kThreeMacs, "fleet", {{"book", 1, ""}, {"g5", 1, ""}, {"mini", 2, ""}}},
        {"a report tool's nesting: one Mac",
         {{"fleet/report/ioreg/out.txt", kMiniIoreg}, {"fleet/report/sysctl/out.txt", kMiniSysctl}},
         "fleet",
         {{"report", 2, ""}}},
        {"two Macs in one folder",
         {{"fleet/pair/a.txt", kBook}, {"fleet/pair/b.txt", kG5}},
         "fleet",
         {{"pair#C02F917PDF93", 1, ""}, {"pair#CK54202SR6V", 1, ""}}},
        {"a file of no Mac beside one joins it",
         {{"fleet/one/a.txt", kMiniIoreg}, {"fleet/one/b.txt", kVmStat}},
         "fleet",
         {{"one", 2, ""}}},
        {"a file of no Mac beside two joins none",
         {{"fleet/pair/a.txt", kBook}, {"fleet/pair/b.txt", kG5}, {"fleet/pair/intel-mac_vm_stat.txt", kVmStat}},
         "fleet",
         {{"pair#C02F917PDF93", 1, ofNone}, {"pair#CK54202SR6V", 1, ofNone}}},
        {"the same Mac in two folders",
         {{"fleet/a/x.txt", kMiniIoreg}, {"fleet/b/x.txt", kMiniIoreg}},
         "fleet",
         {{"a", 1, ""}, {"b", 1, "same Mac as a"}}},
        {"lone captures in the folder",
         {{"fleet/book.txt", kBook}, {"fleet/g5.txt", kG5}},
         "fleet",
         {{"fleet#C02F917PDF93", 1, ""}, {"fleet#CK54202SR6V", 1, ""}}},
        {"several folders",
         {{"one/mini/x.txt", kMiniIoreg}, {"two/g5.txt", kG5}},
         "one two",
         {{"one/mini", 1, ""}, {"two", 1, ""}}},
        {"several folders, the rest after --fleet's",
         {{"one/mini/x.txt", kMiniIoreg}, {"two/g5.txt", kG5}, {"three/book/x.txt", kBook}},
         "one two ./three",
         {{"one/mini", 1, ""}, {"two", 1, ""}, {"./three/book", 1, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder top;
        Build(top, c.layout);
        ProgramRun run = RunIn(top, "--json --fleet " + c.dirs + " MacModel");
        EXPECT_EQ(run.status, 0) << run.errors;
        std::vector<json> records = Records(run.output);
        ASSERT_EQ(records.size(), c.records.size()) << run.output;
        for (size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(c.records[i].name);
            EXPECT_EQ(records[i]["machine"], c.records[i].name);
            EXPECT_EQ(records[i]["files"].size(), c.records[i].files);
            if (!c.records[i].warning.empty()) {
                EXPECT_TRUE(AnyHas(records[i]["warnings"], c.records[i].warning)) << records[i].dump();
            }
        }
        // In --json the warnings are in the records, not on standard error.
        EXPECT_EQ(run.errors.find("warning:"), std::string::npos) << run.errors;
    }
}

// Each record answers as --machine answers its files alone, every call of the default set and
// one with an argument.
TEST(FleetCommandTest, EachRecordAnswersAsItsFilesAlone) {
    TemporaryFolder top;
    Build(top, kThreeMacs);
    Build(top, {{"fleet/pair/a.txt", kBook}, {"fleet/pair/b.txt", kG5}});
    const std::string calls =
        "MacModel MacSerialNumber OSVersionString PhysicalRAM ProcessorCount CPUSpeed "
        "MACAddressString HardDiscSerial MachineID 'ProcessorCount(2)' MacUUID";
    ProgramRun fleet = RunIn(top, "-q --value --fleet fleet " + calls);
    ASSERT_EQ(fleet.status, 0) << fleet.errors;
    ProgramRun described = RunIn(top, "-q --json --fleet fleet " + calls);
    std::vector<json> records = Records(described.output);
    std::vector<std::string> rows = Lines(fleet.output);
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(records.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        std::string machines;
        for (const auto& file : records[i]["files"]) machines += " --machine " + Quoted(file.get<std::string>());
        ProgramRun alone = RunIn(top, "-q -n" + machines + " " + calls);
        ASSERT_EQ(alone.status, 0) << alone.errors;
        std::string expected = records[i]["machine"].get<std::string>();
        for (const auto& value : Lines(alone.output)) expected += "\t" + value;
        EXPECT_EQ(rows[i], expected);
    }
}

TEST(FleetCommandTest, TheThreeForms) {
    TemporaryFolder top;
    Build(top, kThreeMacs);
    struct Case {
        const char* name;
        std::string arguments;
        std::string expected;
    };
    const Case cases[] = {
        {"text: a header, columns aligned, a null as -", "-q --fleet fleet MacModel PhysicalRAM HardDiscSerial",
         "MACHINE  MacModel       PhysicalRAM  HardDiscSerial\n"
         "book     MacBookPro8,3  -1           -\n"
         "g5       PowerMac11,2   2147483648   B623KFXH\n"
         "mini     Macmini3,1     2147483648   081202FB1B00LGG9SHYF\n"},
        {"the calls as given in the header", "-q --fleet fleet 'processorcount(2)'",
         "MACHINE  processorcount(2)\n"
         "book     0\n"
         "g5       2\n"
         "mini     2\n"},
        {"values: tab-separated, a null empty", "-q -n --fleet fleet MacModel HardDiscSerial",
         "book\tMacBookPro8,3\t\n"
         "g5\tPowerMac11,2\tB623KFXH\n"
         "mini\tMacmini3,1\t081202FB1B00LGG9SHYF\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = RunIn(top, c.arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, c.expected);
        EXPECT_EQ(run.errors, "");
    }
    // Without CALLs, the calls that tell a Mac, in their order.
    ProgramRun defaults = RunIn(top, "-q --fleet fleet");
    ASSERT_EQ(Lines(defaults.output).size(), 4u);
    std::istringstream header(Lines(defaults.output).front());
    std::vector<std::string> words;
    for (std::string word; header >> word;) words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{"MACHINE", "MacModel", "MacSerialNumber", "OSVersionString",
                                                "PhysicalRAM", "ProcessorCount", "CPUSpeed", "MACAddressString",
                                                "HardDiscSerial", "MachineID"}));
}

// Every line of --json keeps the schema, and a record the schema's own test would print broken
// is refused.
TEST(FleetCommandTest, JsonLinesKeepTheSchema) {
    TemporaryFolder top;
    Build(top, kThreeMacs);
    Build(top, {{"fleet/pair/a.txt", kBook}, {"fleet/pair/b.txt", kG5}, {"fleet/pair/c.txt", kVmStat}});
    ProgramRun run = RunIn(top, "--json --fleet fleet MacModel PhysicalRAM 'ProcessorCount(2)' MACAddress isMacOSX");
    ASSERT_EQ(run.status, 0) << run.errors;
    auto check = [](const std::string& documents) {
        return RunProgram("/usr/bin/python3 " + Quoted(SITQX_JSON_CHECKER) + " " + Quoted(SITQX_JSON_SCHEMA),
                          documents);
    };
    ProgramRun checked = check(run.output);
    EXPECT_EQ(checked.output, "valid\nvalid\nvalid\nvalid\nvalid\n");
    EXPECT_EQ(checked.status, 0);
    json record = Records(run.output).front();
    const std::pair<const char*, json> broken[] = {
        {"without warnings", [&] { json r = record; r.erase("warnings"); return r; }()},
        {"an unknown key", [&] { json r = record; r["serial"] = "x"; return r; }()},
        {"no files", [&] { json r = record; r["files"] = json::array(); return r; }()},
        {"a call without its value", [&] { json r = record; r["calls"][0].erase("value"); return r; }()},
    };
    for (const auto& [name, document] : broken) {
        SCOPED_TRACE(name);
        EXPECT_EQ(check(document.dump()).output.rfind("invalid: ", 0), 0u);
    }
}

// Standard error: each record's warnings after its name, the flags, and the summary; --quiet
// keeps only what is an error.
TEST(FleetCommandTest, WarningsFlagsAndTheSummary) {
    TemporaryFolder top;
    Build(top, kThreeMacs);
    Build(top, {{"fleet/mini-again/x.txt", kMiniIoreg}});
    ProgramRun run = RunIn(top, "--fleet fleet MacModel");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> lines = Lines(run.errors);
    ASSERT_EQ(lines.size(), 5u) << run.errors;
    EXPECT_EQ(lines[0].rfind("plugin-host: warning: book: fleet/book/" + std::string(kBook) + ": 103 lines cut", 0), 0u);
    EXPECT_EQ(lines[1].rfind("plugin-host: warning: book: fleet/book/" + std::string(kBook) + ":7823: ", 0), 0u);
    EXPECT_EQ(lines[2], "plugin-host: warning: mini-again: same Mac as mini");
    EXPECT_EQ(lines[3].substr(0, lines[3].rfind(';')),
              "plugin-host: 4 Macs; 5 files read, 0 passed over, 0 could not be read, 0 of no Mac; "
              "1 pair flagged; 3 warnings");
    EXPECT_EQ(lines[4], "plugin-host:   same Mac: mini and mini-again");
    ProgramRun quiet = RunIn(top, "-q --fleet fleet MacModel");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.errors, "");
    EXPECT_EQ(quiet.output, run.output);
}

// A file that cannot be read fails the run (2) and is named; every other Mac is answered.
TEST(FleetCommandTest, WhatCannotBeReadIsNamedAndTheRestAnswered) {
    TemporaryFolder top;
    Build(top, kThreeMacs);
    // Larger than a capture may be, yet a sysctl capture by its start; and one whose every line
    // is of no fact, beside a Mac.
    top.Write("fleet/huge/sysctl.txt", CaptureText(kMiniSysctl) + std::string(17 * 1024 * 1024, 'a'));
    top.Write("fleet/mini/broken.txt", "hw.optional.sse: 1\n");
    ProgramRun run = RunIn(top, "-n --fleet fleet MacModel");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "book\tMacBookPro8,3\ng5\tPowerMac11,2\nmini\tMacmini3,1\n");
    EXPECT_NE(run.errors.find("plugin-host: fleet/huge/sysctl.txt: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("plugin-host: warning: mini: fleet/mini/broken.txt"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(", 2 could not be read, "), std::string::npos) << run.errors;
    // Named even when the warnings are silenced: the status says something is missing.
    ProgramRun quiet = RunIn(top, "-q -n --fleet fleet MacModel");
    EXPECT_EQ(quiet.status, 2);
    EXPECT_EQ(quiet.errors.rfind("plugin-host: fleet/huge/sysctl.txt: ", 0), 0u) << quiet.errors;
}

TEST(FleetCommandTest, UsageErrorsPrintNothing) {
    TemporaryFolder top;
    Build(top, kThreeMacs);
    top.Write("file.txt", CaptureText(kMiniSysctl));
    top.Write("root/proc/meminfo", "MemTotal: 1024 kB\n");
    struct Case {
        const char* name;
        std::string arguments;
        std::string error;
    };
    const Case cases[] = {
        {"with --explain", "--fleet fleet --explain MacModel", "--fleet cannot be combined with --explain, for now"},
        {"with --machine", "--fleet fleet --machine file.txt", "--fleet cannot be combined with --machine, for now"},
        {"with --compare", "--compare --fleet fleet a b", "--fleet cannot be combined with --compare, for now"},
        {"with --every", "--every 1 --fleet fleet MacModel", "--fleet cannot be combined with --every, for now"},
        {"with --describe", "--describe --fleet fleet", "--fleet cannot be combined with --describe, for now"},
        {"with --sysroot", "--sysroot root --fleet fleet", "--fleet cannot be combined with --sysroot, for now"},
        {"a missing folder", "--fleet missing MacModel", "--fleet missing is not a folder"},
        {"a file for a folder", "--fleet file.txt", "--fleet file.txt is not a folder"},
        {"an unknown method", "--fleet fleet MacModel MacModl",
         "MacModl: unknown method MacModl with 0 argument(s); did you mean MacModel?"},
        {"a call of wrong arguments", "--fleet fleet 'MacModel(1)'", "MacModel(1): unknown method MacModel with 1 argument(s)"},
        {"no workers", "--fleet fleet --jobs 0", "--jobs takes a whole number of processes from 1 to 1024, not 0"},
        {"too many workers", "--fleet fleet --jobs=1025", "--jobs takes a whole number of processes from 1 to 1024, not 1025"},
        {"--jobs alone", "--jobs 2 MacModel", "--jobs needs --fleet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = RunIn(top, c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "plugin-host: " + c.error + "\n");
    }
}

// However many workers share the fleet, the output is the same, record for record.
TEST(FleetCommandTest, AnyNumberOfWorkersPrintsTheSame) {
    TemporaryFolder top;
    Layout layout;
    const char* captures[] = {kMiniIoreg, kBook, kG5, kMiniSysctl};
    for (int i = 0; i < 12; ++i)
        layout.push_back({"fleet/mac" + std::to_string(10 + i) + "/x.txt", captures[i % 4]});
    layout.push_back({"fleet/pair/a.txt", kBook});
    layout.push_back({"fleet/pair/b.txt", kG5});
    Build(top, layout);
    for (const char* form : {"", "-n", "-j"}) {
        SCOPED_TRACE(form);
        ProgramRun one = RunIn(top, std::string(form) + " --jobs 1 --fleet fleet");
        ProgramRun four = RunIn(top, std::string(form) + " --jobs 4 --fleet fleet");
        ProgramRun many = RunIn(top, std::string(form) + " --jobs=32 --fleet fleet");
        EXPECT_EQ(one.status, 0) << one.errors;
        EXPECT_EQ(Lines(one.output).size(), std::string(form).empty() ? 15u : 14u);
        EXPECT_EQ(four.output, one.output);
        EXPECT_EQ(many.output, one.output);
        EXPECT_EQ(four.status, one.status);
        // The summary's time aside, standard error is the same too.
        auto untimed = [](const std::string& errors) { return errors.substr(0, errors.rfind("; ")); };
        EXPECT_EQ(untimed(four.errors), untimed(one.errors));
    }
}

// A worker answers a few dozen Macs and then makes way for another (each Mac is a load of the
// plugin of its own): one worker for more Macs than that still answers every one, none lost
// between the worker that ends and the one that follows.
TEST(FleetCommandTest, OneWorkerAnswersMoreMacsThanItTakesInALife) {
    TemporaryFolder top;
    Layout layout;
    for (int i = 100; i < 240; ++i) layout.push_back({"fleet/mac" + std::to_string(i) + "/x.txt", kMiniSysctl});
    Build(top, layout);
    ProgramRun run = RunIn(top, "-q -n --jobs 1 --fleet fleet MacModel");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    std::vector<std::string> lines = Lines(run.output);
    ASSERT_EQ(lines.size(), 140u);
    EXPECT_EQ(lines.front(), "mac100\tMacmini3,1");
    EXPECT_EQ(lines.back(), "mac239\tMacmini3,1");
}

// A reader that goes away ends the run quietly, as every other output does: more lines than a pipe
// holds, so the program is still writing when the reader has gone.
TEST(FleetCommandTest, AReaderThatGoesAwayEndsItQuietly) {
    TemporaryFolder top;
    Layout layout;
    for (int i = 0; i < 100; ++i) layout.push_back({"fleet/mac" + std::to_string(100 + i) + "/x.txt", kMiniSysctl});
    Build(top, layout);
    ProgramRun run = RunProgram("cd " + Quoted(top.path()) + " && { " +
                                testing_support::PluginHostCommand("-j --jobs 2 --fleet fleet") +
                                "; echo $? >status; } | head -1 | cut -c1-11; cat status");
    EXPECT_EQ(run.output, "{\"calls\":[{\n141\n");
    EXPECT_EQ(run.errors, "");
}

// An ending signal ends the workers too: none outlives the parent. The parent is held writing to
// a reader that never reads, with its workers started; the bounds of the waits are only there so
// that a broken build fails rather than hangs.
TEST(FleetCommandTest, NoWorkerOutlivesItsParent) {
    TemporaryFolder top;
    Layout layout;
    for (int i = 0; i < 100; ++i) layout.push_back({"fleet/mac" + std::to_string(100 + i) + "/x.txt", kMiniSysctl});
    Build(top, layout);
    const std::string script =
        "cd " + Quoted(top.path()) + " && mkfifo out && exec 3<>out && " +
        testing_support::PluginHostCommand("-j --jobs 2 --fleet fleet") + " >out & pid=$!; "
        "kids=; for i in $(seq 600); do kids=$(cat /proc/$pid/task/*/children 2>/dev/null); "
        "[ -n \"$kids\" ] && break; sleep 0.05; done; "
        "[ -n \"$kids\" ] && echo workers started; "
        "kill -TERM $pid; wait $pid; echo status $?; "
        "for i in $(seq 600); do alive=; for k in $kids; do "
        "grep -qs '^State:[[:space:]]*[^Z]' /proc/$k/status && alive=1; done; "
        "[ -z \"$alive\" ] && break; sleep 0.05; done; echo workers ${alive:+alive}${alive:-ended}";
    ProgramRun run = RunProgram("/bin/sh -c " + Quoted(script));
    EXPECT_EQ(run.output, "workers started\nstatus 143\nworkers ended\n") << run.errors;
}

}  // namespace
