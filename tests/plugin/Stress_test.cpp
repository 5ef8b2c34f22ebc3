// Eight threads calling every method of a freshly loaded plugin at once, its service slots still
// unbound, on each kind of host (the current one, the older ones that reach a string's bytes
// directly or through a conversion, the legacy layout, and one without the string-data service,
// whose fallback then runs): every answer must be the one a single thread gets, and nothing may be
// left alive or misused. The ThreadSanitizer leg runs it to find races; the others check the
// answers. The described machine fixes every answer; the live machine is run shorter, without the
// facts that change while it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/Runtime.h"
#include "macos/model/CallLog.h"
#include "macos/sources/live/LiveMachine.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/Registries.h"
#include "tests/support/Rounds.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace testing_support;

constexpr int kThreads = 8;
constexpr macos::UInt32 kMain = 0x4272C0;

// A machine on which every method has an answer to give, with text beyond ASCII in the names so
// the conversions run.
macos::Machine DescribedMachine() {
    using macos::PropertyData;
    using macos::PropertyInteger;
    using macos::PropertyString;
    macos::Machine machine = WithGestalt({{"sys1", Answer(10)},
                                          {"sys2", Answer(6)},
                                          {"sys3", Answer(8)},
                                          {"sysv", Answer(0x1068)},
                                          {"ramm", Answer(2048)},
                                          {"ram ", Answer(0x80000000)},
                                          {"lram", Answer(0x80000000)},
                                          {"mclk", Answer(2000)},
                                          {"pclk", Answer(2000000000)},
                                          {"bclm", Answer(1000)},
                                          {"bclk", Answer(1000000000)},
                                          {"cput", Answer(0x139)}});
    machine.ioRegistry.entries = Join({
        {PlatformExpert({{"IOPlatformSerialNumber", PropertyString("G84123ABCDE")},
                         {"IOPlatformUUID", PropertyString("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")},
                         {"model", PropertyData(std::string("PowerMac7,3\0", 12))}})},
        Interface("en0", PropertyData(std::string("\x00\x1F\xA0\x0C\x9E\xD7", 6))),
        Disk("disk0", Serial("WD-WCAV12345678")),
        {{"display0",
          {"IOFramebuffer", "IOService"},
          {{"IOFBMemorySize", PropertyInteger(256 << 20)}},
          "",
          false,
          false}},
    });
    machine.pageSize = 4096;
    machine.freePages = 50000;
    machine.sysctlIntegers = {{"hw.ncpu", 2}, {"hw.physicalcpu", 2}, {"hw.logicalcpu", 4}};
    machine.mpProcessors = 2;
    machine.currentProcessorMHz = 1800;
    machine.maximumProcessorMHz = 2000;
    machine.minimumProcessorMHz = 1000;
    machine.userFullName = "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m";
    machine.userShortName = "zoe";
    machine.computerName = "Zo\xC3\xAB's Power Mac";
    machine.hostName = "zoes-mac.local";
    machine.displays = {{kMain, 1, "display0"}};
    machine.mainDisplay = kMain;
    machine.renderers = {{1, true, "GL_ARB_vertex_program GL_ARB_fragment_program"}};
    machine.systemFont = macos::SystemFont{0, "Lucida Grande"};
    return machine;
}

struct HostCase {
    const char* name;
    host::Settings settings;
};

void PrintTo(const HostCase& host, std::ostream* out) { *out << host.name; }

host::Settings Host(std::optional<double> version, std::set<std::string> missing = {}) {
    host::Settings settings;
    settings.version = version;
    settings.missing = std::move(missing);
    return settings;
}

const HostCase kHosts[] = {
    {"Current", Host(2013.03)},
    {"TextThroughStringData", Host(2012.5)},
    {"TextThroughConversion", Host(2011.0)},
    {"WithoutVersion", Host(std::nullopt)},
    {"WithoutStringData", Host(2013.03, {"PluginGetStringData", "PluginDisposeStringData"})},
    {"OlderWithoutStringData", Host(2012.5, {"PluginGetStringData", "PluginDisposeStringData"})},
    // A host before 2013.0 without REALLockString: the views take no reference and give none back.
    {"OlderWithoutLocking", Host(2012.5, {"REALLockString"})},
};

// One call of a method: the method and its arguments.
struct Call {
    std::string label;
    const host::Method* method;
    std::vector<host::Argument> arguments;
};

class StressTest : public PluginTest, public ::testing::WithParamInterface<HostCase> {
  protected:
    // Every method with the placeholder arguments, and the ones whose arguments matter with
    // those as well.
    std::vector<Call> EveryCall() {
        std::vector<Call> calls;
        for (const auto& method : Module().methods)
            calls.push_back({method.declarationText, &method, host::PlaceholderArguments(method)});
        for (int64_t mode : {1, 2, 7})
            if (auto* method = host::FindMethod(Module(), "ProcessorCount", 1))
                calls.push_back({"ProcessorCount(" + std::to_string(mode) + ")", method, {mode}});
        if (auto* method = host::FindMethod(Module(), "WinProductKey", 3))
            calls.push_back({"WinProductKey with strings",
                             method,
                             {std::string("SOFTWARE\\Microsoft"), std::string("DigitalProductId"),
                              int64_t(8)}});
        return calls;
    }

    std::vector<host::Value> EvaluateAll(const std::vector<Call>& calls) {
        std::vector<host::Value> values;
        for (const auto& call : calls) {
            auto result = host::CallMethod(*call.method, call.arguments);
            EXPECT_TRUE(result.value) << call.label << ": " << result.error;
            values.push_back(result.value.value_or(host::Value{host::NullString{}}));
        }
        return values;
    }

    // Loads the plugin afresh and runs the calls from kThreads threads at once, each in its own
    // order, for the rounds; the answers of the labels skipped are not compared. Answers that
    // differ from the expected ones, as "label: got ... expected ...".
    std::vector<std::string> RunThreads(const macos::Machine& machine,
                                        const host::Settings& settings,
                                        const std::vector<host::Value>& expected, int rounds,
                                        const std::set<std::string>& skipped = {}) {
        Load(machine, settings);
        std::vector<Call> calls = EveryCall();
        if (calls.size() != expected.size()) return {"the fresh load registered other methods"};
        std::atomic<int> waiting{kThreads};
        std::vector<std::vector<std::string>> differences(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Every thread starts at once, so the first calls find the slots unbound.
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                for (int round = 0; round < rounds; ++round) {
                    for (size_t i = 0; i < calls.size(); ++i) {
                        size_t at = (i + size_t(t) * 7 + size_t(round)) % calls.size();
                        const Call& call = calls[at];
                        auto result = host::CallMethod(*call.method, call.arguments);
                        if (skipped.count(call.label)) continue;
                        if (!result.value)
                            differences[t].push_back(call.label + ": " + result.error);
                        else if (!(*result.value == expected[at]))
                            differences[t].push_back(call.label + ": got " +
                                                     host::ValueText(*result.value) +
                                                     ", expected " + host::ValueText(expected[at]));
                    }
                    // The logs grow with every call; nothing here reads them.
                    if (t == 0) {
                        host::TakeLog();
                        macos::TakeCalls();
                    }
                }
            });
        }
        for (auto& thread : threads) thread.join();
        std::vector<std::string> all;
        for (auto& some : differences) all.insert(all.end(), some.begin(), some.end());
        return all;
    }
};

TEST_P(StressTest, EightThreadsAgreeWithOneOnADescribedMachine) {
    const HostCase& host = GetParam();
    macos::Machine machine = DescribedMachine();
    Load(machine, host.settings);
    std::vector<Call> calls = EveryCall();
    std::vector<host::Value> expected = EvaluateAll(calls);
    // The machine gives every method something to answer, so every path that builds or reads a
    // string runs: only the methods that answer null on every machine do so here.
    std::set<std::string> nulls;
    for (size_t i = 0; i < calls.size(); ++i)
        if (std::holds_alternative<host::NullString>(expected[i])) nulls.insert(calls[i].label);
    EXPECT_EQ(nulls, (std::set<std::string>{"DomainName as string", "WinCSDVersion as string",
                                            "WinProductKey as string",
                                            "WinProductKey(path as string, name as string, "
                                            "keyStartIndex as integer = 52) as string",
                                            "WinProductKey with strings"}));
    EXPECT_EQ(RunThreads(machine, host.settings, expected, Rounds(200)),
              std::vector<std::string>{});
}

TEST_P(StressTest, EightThreadsAgreeWithOneOnTheFirstRelease) {
    // On 10.0.x the computer name comes from the system configuration file, read through Core
    // Foundation on every call.
    testing_support::TemporaryFolder folder;
    const std::string& root = folder.path();
    ASSERT_FALSE(root.empty()) << "cannot make a directory for the machine's root";
    folder.Write("var/db/SystemConfiguration/preferences.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                 "\t<key>System</key>\n\t<dict>\n\t\t<key>System</key>\n\t\t<dict>\n"
                 "\t\t\t<key>ComputerName</key>\n\t\t\t<string>Zo\xC3\xAB's first Mac</string>\n"
                 "\t\t</dict>\n\t</dict>\n</dict>\n</plist>\n");
    const HostCase& host = GetParam();
    macos::Machine machine = DescribedMachine();
    machine.gestalt[macos::FourCharCode("sysv")] = Answer(0x1004);
    machine.fileSystemRoot = root;
    Load(machine, host.settings);
    std::vector<Call> calls = EveryCall();
    std::vector<host::Value> expected = EvaluateAll(calls);
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].label == "ComputerName as string") {
            EXPECT_EQ(expected[i],
                      host::Value(host::StringValue{"Zo\xC3\xAB's first Mac", 0x08000100}))
                << "the name is the file's";
        }
    }
    EXPECT_EQ(RunThreads(machine, host.settings, expected, Rounds(100)),
              std::vector<std::string>{});
}

TEST_P(StressTest, EightThreadsAgreeWithOneOnTheLiveMachine) {
    const HostCase& host = GetParam();
    // One reading of this machine for both runs, so only what changes while a call runs differs.
    macos::Machine machine = macos::LiveMachine();
    Load(machine, host.settings);
    std::vector<host::Value> expected = EvaluateAll(EveryCall());
    // Free memory and the current clock change while the machine runs.
    const std::set<std::string> kVolatile = {"AvailableRAM as double",
                                             "_CurrentProcessorSpeed as Integer"};
    EXPECT_EQ(RunThreads(machine, host.settings, expected, Rounds(40), kVolatile),
              std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Hosts, StressTest, ::testing::ValuesIn(kHosts),
                         [](const ::testing::TestParamInfo<HostCase>& info) {
                             return info.param.name;
                         });

}  // namespace
