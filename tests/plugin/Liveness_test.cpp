// Answers are live: a machine that changes between two calls of one load is seen on the second
// call by every method that caches nothing, and only the version numbers (and the "sysv" value)
// are kept for the life of a load. On the live machine the first queries read only what they need.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "macos/model/CallLog.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/Registries.h"

namespace {

using testing_support::Answer;
using testing_support::Disk;
using testing_support::Interface;
using testing_support::Join;
using testing_support::PlatformExpert;
using testing_support::Serial;
using testing_support::WithGestalt;

// A machine whose every fact depends on n, so that two of them differ in each.
macos::Machine Numbered(int n) {
    const uint32_t mebibyte = 1 << 20;
    macos::Machine machine = WithGestalt({{"sys1", Answer(10)},
                                          {"sys2", Answer(5 + n)},
                                          {"sys3", Answer(n)},
                                          {"sysv", Answer(0x1050 + 0x10 * n)},
                                          {"ram ", Answer(n * 256 * mebibyte)},
                                          {"ramm", Answer(n * 256)},
                                          {"lram", Answer(n * 128 * mebibyte)},
                                          {"pclk", Answer(n * 1000000000u)},
                                          {"mclk", Answer(n * 1000)},
                                          {"bclk", Answer(n * 100000000u)},
                                          {"bclm", Answer(n * 100)},
                                          {"cput", Answer(0x10F + n)}});
    machine.pageSize = 4096 * n;
    machine.freePages = 1000 * n;
    machine.sysctlIntegers = {{"hw.ncpu", 2 * n}, {"hw.physicalcpu", n}, {"hw.logicalcpu", 4 * n}};
    machine.mpProcessors = 3 * n;
    machine.currentProcessorMHz = 900 * n;
    machine.maximumProcessorMHz = 1000 * n;
    machine.minimumProcessorMHz = 800 * n;
    const std::string tag = std::to_string(n);
    machine.userFullName = "User " + tag;
    machine.userShortName = "user" + tag;
    machine.computerName = "Mac " + tag;
    machine.hostName = "host-" + tag;
    machine.ioRegistry.entries =
        Join({{PlatformExpert({{"IOPlatformUUID", macos::PropertyString("UUID-" + tag)},
                               {"IOPlatformSerialNumber", macos::PropertyString("SERIAL" + tag)},
                               {"model", macos::PropertyData("Model" + tag + '\0')}})},
              Interface("en0", macos::PropertyData(std::string("\x00\x1F\xA0\x0C\x9E", 5) + char(n))),
              Disk("disk0", Serial("DISK" + tag)),
              {{"framebuffer", {"IOFramebuffer", "IOService"},
                {{"IOFBMemorySize", macos::PropertyInteger(int64_t(n) << 27)}}, "", false, false}}});
    machine.displays = {{7, 1, "framebuffer"}};
    machine.mainDisplay = 7;
    machine.renderers = {{1, true,
                          n == 1 ? std::optional<std::string>("GL_ARB_fragment_program")
                                 : std::optional<std::string>("GL_EXT_other")}};
    machine.systemFont = macos::SystemFont{3, "Font " + tag};
    return machine;
}

// The methods whose answers are kept for the life of a load, and those that ask the system
// nothing.
const std::set<std::string> kCachedForTheLoad = {
    "isLeopard",       "isSnowLeopard",   "isLion",           "isMountainLion", "isMavericks",
    "isSyrah",         "OSVersionString", "MacMajorVersion",  "MacMinorVersion",
    "MacBugFixVersion"};
const std::set<std::string> kFixed = {
    "WindowsAero",   "Is64bitWindows", "DomainName",      "OSName",        "WinMajorVersion",
    "WinMinorVersion", "WinBuildNumber", "WinPlatformId", "WinServicePackMajor",
    "WinServicePackMinor", "WinSuiteMask", "WinProductType", "WinCSDVersion", "WinProductKey",
    "isWindows2000", "isWindowsXP",    "isWindowsVista", "isWindows7",    "isWindows8",
    "isMacOSX"};

class LivenessTest : public testing_support::PluginTest {
  protected:
    struct Answered {
        std::string name, call;
        host::Value value;
    };
    // Every method with its placeholder arguments, and the processor count in each mode.
    std::vector<Answered> AnswerAll() {
        std::vector<Answered> answers;
        for (const auto& method : Module().methods) {
            std::string name = method.declaration ? method.declaration->name : method.declarationText;
            auto result = host::CallMethod(method, host::PlaceholderArguments(method));
            EXPECT_TRUE(result.value) << method.declarationText << ": " << result.error;
            answers.push_back({name, method.declarationText,
                               result.value.value_or(host::Value{host::NullString{}})});
        }
        for (const char* call : {"ProcessorCount(1)", "ProcessorCount(2)"})
            answers.push_back({"ProcessorCount", call, Eval(call)});
        return answers;
    }
};

TEST_F(LivenessTest, AChangedMachineIsSeenOnTheNextCallOfEveryMethodThatCachesNothing) {
    Load(Numbered(2));
    const auto fresh = AnswerAll();
    Load(Numbered(1));
    const auto before = AnswerAll();
    macos::InstallMachine(Numbered(2));
    const auto after = AnswerAll();
    ASSERT_EQ(before.size(), fresh.size());
    ASSERT_EQ(after.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(fresh[i].call);
        if (kFixed.count(fresh[i].name)) {
            EXPECT_EQ(before[i].value, fresh[i].value);
            EXPECT_EQ(after[i].value, fresh[i].value);
        } else if (kCachedForTheLoad.count(fresh[i].name)) {
            EXPECT_EQ(after[i].value, before[i].value) << "kept for the life of the load";
        } else {
            EXPECT_FALSE(before[i].value == fresh[i].value) << "the two machines must differ here";
            EXPECT_EQ(after[i].value, fresh[i].value) << "read again on the next call";
        }
    }
    macos::TakeCalls();
}

TEST_F(LivenessTest, TheFirstQueriesOfTheLiveMachineOpenOnlyWhatTheyNeed) {
    LoadLive();
    struct Case {
        const char* call;
        std::vector<std::string> opened;  // exactly, or the prefixes every opened path has one of
        bool prefixOnly;
    };
    // The kernel's counters where they are 64 bits wide: no file at all.
    const std::vector<std::string> counters =
        sizeof(unsigned long) >= 8 ? std::vector<std::string>{} : std::vector<std::string>{"/proc/meminfo"};
    const Case cases[] = {
        {"AvailableRAM", counters, false},
        {"LogicalRAM", counters, false},
        {"HostName", {}, false},
        {"UserName", {}, false},
        {"ProcessorCount", {"/sys/devices/system/cpu/online"}, false},
        {"PhysicalRAM", {"/sys/devices/system/memory/", "/proc/meminfo"}, true},
        {"PhysicalRAM", counters, false},  // kept while the total is the same
        {"MacUUID", {"/sys/class/dmi/id/", "/proc/device-tree/"}, true},  // the platform entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        macos::TakeFileReads();
        Eval(c.call);
        auto opened = macos::TakeFileReads();
        if (!c.prefixOnly) {
            EXPECT_EQ(opened, c.opened);
            continue;
        }
        for (const auto& path : opened) {
            bool allowed = false;
            for (const auto& prefix : c.opened) allowed = allowed || path.rfind(prefix, 0) == 0;
            EXPECT_TRUE(allowed) << path;
        }
    }
    macos::TakeCalls();
}

// sethostname in a UTS namespace of a child of its own, so this machine's name is untouched.
TEST_F(LivenessTest, AChangedHostNameIsSeenOnTheNextCall) {
    LoadLive();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWUTS) != 0) _exit(77);
        const char kName[] = "renamed-by-test";
        auto first = std::get<host::StringValue>(Eval("HostName"));
        if (sethostname(kName, sizeof kName - 1) != 0) _exit(77);
        auto second = std::get<host::StringValue>(Eval("HostName"));
        _exit(second.bytes == kName && first.bytes != kName ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no UTS namespace may be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
