// Every failed or fallback answer says why, through the built plugin-host's --explain in text
// and in --json: one row a reason, on a shared capture that shows it or on a made-up machine
// file or capture written for the row. The reasons of a call (its own, then its facts', in
// order) are compared whole, the same in both forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing_support::CapturePath;
using testing_support::Quoted;
using testing_support::RunPluginHost;

// The reason lines of the text form, without their indent.
std::vector<std::string> TextReasons(const std::string& output) {
    std::vector<std::string> reasons;
    for (size_t at = 0; at < output.size();) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(at, end - at);
        size_t lead = line.find_first_not_of(' ');
        if (lead != std::string::npos && line.compare(lead, 8, "reason: ") == 0)
            reasons.push_back(line.substr(lead + 8));
        at = end + 1;
    }
    return reasons;
}

// The same from the JSON form: the call's reason, then each fact's.
std::vector<std::string> JsonReasons(const std::string& output) {
    std::vector<std::string> reasons;
    nlohmann::json document = nlohmann::json::parse(output);
    if (document.contains("reason")) reasons.push_back(document["reason"]);
    for (const auto& fact : document.value("facts", nlohmann::json::array()))
        if (fact.contains("reason")) reasons.push_back(fact["reason"]);
    return reasons;
}

TEST(ExplainReasonsTest, EachReasonOnACaptureThatShowsIt) {
    testing_support::TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string sysctl18 = CapturePath("macbookpro18-1_14.4.1_sysctl-a.txt");
    const std::string vmStat = CapturePath("intel-mac_vm_stat.txt");
    const std::string mbp83 = CapturePath("macbookpro8-3_10.6.6_ioreg-l.txt");
    // Two sysctl files of one Mac that disagree on its processors: the later is kept.
    const std::string first = folder.Write("twice/1-sysctl.txt", "hw.ncpu: 2\nhw.physicalcpu: 2\n");
    const std::string second = folder.Write("twice/2-sysctl.txt", "hw.ncpu: 4\n");
    // A machine file: a bus clock of 2.2 GHz, which "bclk" holds with its top bit set, and a
    // processor type stated as failing.
    const std::string file = folder.Write(
        "machine.json",
        "{\n  \"gestalt\": {\n    \"bclk\": 2200000000,\n    \"cput\": {\"result\": -5551}\n  }\n}\n");
    struct Case {
        const char* name;
        std::string machines;  // --machine arguments
        const char* call;
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {"not stated: which captures state it", " --machine " + Quoted(sysctl18), "MacSerialNumber",
         {"answers null when the platform gives no serial",
          "not stated by any file given: an ioreg or System Report states the platform serial"}},
        {"not stated: a Gestalt selector", " --machine " + Quoted(vmStat), "CPUSpeed",
         {"answers -1 when the processor clock is not known",
          "not stated by any file given: a sysctl (hw.cpufrequency) or System Report states the processor clock",
          "not stated by any file given: a sysctl (hw.cpufrequency) or System Report states the processor clock"}},
        {"stated but does not fit: 32 GiB in lram", " --machine " + Quoted(sysctl18), "LogicalRAM",
         {"answers -1 when the logical memory size is not known",
          "stated (" + sysctl18 + ":3) but does not fit: 34359738368, which the 32-bit logical size \"lram\" cannot hold"}},
        {"the documented fallback of ProcessorCount", " --machine " + Quoted(vmStat), "ProcessorCount",
         {"answers 1 when the count is not known",
          "not stated by any file given: a sysctl or System Report states the logical processors"}},
        {"a key not in the dictionary a disk gives", " --machine " + Quoted(mbp83), "HardDiscSerial",
         {"answers null when no disk reports a serial",
          "not stated by any file given: an ioreg or System Report states the disk serial",
          "not stated by any file given: an ioreg or System Report states the disk serial"}},
        // line 11, "IOConsoleUsers" = ({"kCGSSessionConsoleSetKey"=0x0,... cut at 400 columns
        {"stated on a cut line", " --machine " + Quoted(mbp83), "UserName",
         {"stated on a line cut at 400 columns (" + mbp83 + ":11): the value may be only its start"}},
        {"stated twice with different values",
         " --machine " + Quoted(first) + " --machine " + Quoted(second), "ProcessorCount",
         {"stated twice with different values: " + second + ":1 kept, " + first + ":1 differs"}},
        {"a response unchanged by design", " --machine " + Quoted(file), "_BusSpeed",
         {"answers Gestalt \"bclk\"'s response unchanged, by design: a clock of 2^31 Hz or more reads negative"}},
        {"stated as failing", " --machine " + Quoted(file), "CPUBrandString",
         {"answers null when the system gives no processor type",
          "stated (" + file + ":4) as failing with result -5551"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = RunPluginHost("-q" + c.machines + " --explain " + c.call);
        EXPECT_EQ(text.status, 0) << text.output;
        EXPECT_EQ(TextReasons(text.output), c.reasons) << text.output;
        auto json = RunPluginHost("-q --json" + c.machines + " --explain " + c.call);
        ASSERT_EQ(json.status, 0) << json.output;
        EXPECT_EQ(JsonReasons(json.output), c.reasons) << json.output;
    }
}

// The statement a later file replaced is named in the JSON form beside the reason.
TEST(ExplainReasonsTest, TheReplacedStatementIsItsOrigin) {
    testing_support::TemporaryFolder folder;
    const std::string first = folder.Write("1-sysctl.txt", "hw.ncpu: 2\n");
    const std::string second = folder.Write("2-sysctl.txt", "hw.ncpu: 4\n");
    auto run = RunPluginHost("-q --json --machine " + Quoted(first) + " --machine " +
                             Quoted(second) + " --explain ProcessorCount");
    ASSERT_EQ(run.status, 0);
    nlohmann::json fact = nlohmann::json::parse(run.output)["facts"][0];
    EXPECT_EQ(fact["reasonOrigin"],
              (nlohmann::json{{"kind", "capture"}, {"source", first}, {"line", 1}, {"text", first + ":1"}}));
}

// A fact the live machine lacks is one the system does not say, never "not stated by a file".
TEST(ExplainReasonsTest, TheLiveMachineSaysWhatItCouldNotRead) {
    auto text = RunPluginHost("-q --explain CPUBrandString");
    ASSERT_EQ(text.status, 0);
    if (text.output.find("CPUBrandString = null") == std::string::npos)
        GTEST_SKIP() << "this machine's processor has a PowerPC type";
    std::vector<std::string> reasons = TextReasons(text.output);
    ASSERT_EQ(reasons.size(), 2u) << text.output;
    EXPECT_EQ(reasons[0], "answers null when the system gives no processor type");
    EXPECT_TRUE(reasons[1] == "the system does not say" || reasons[1].rfind("not read: ", 0) == 0)
        << reasons[1];
}

}  // namespace
