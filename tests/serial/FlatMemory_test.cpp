// A host that runs for days: with the call logs off, as outside tests, calling every method again
// and again leaves the process's memory where it was. The sanitizer legs keep freed memory aside
// on purpose, so there the leak checker, not the resident size, is the witness.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "host/Runtime.h"
#include "macos/model/CallLog.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/Registries.h"
#include "tests/support/Rounds.h"

namespace {

#ifdef SITQX_SANITIZED
constexpr bool kResidentSizeTells = false;
#else
constexpr bool kResidentSizeTells = true;
#endif
// A twentieth on the slow legs (see Rounds.h).
constexpr size_t kDescribedCalls = testing_support::Rounds(8) == 8 ? 1000000 : 50000;
constexpr size_t kLiveCalls = testing_support::Rounds(8) == 8 ? 20000 : 1000;

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

class FlatMemoryTest : public testing_support::PluginTest {
  protected:
    void SetUp() override {
        host::SetLogging(false);
        macos::SetCallLog(false);
    }
    void TearDown() override {
        host::SetLogging(true);
        macos::SetCallLog(true);
        PluginTest::TearDown();
    }
    // Calls the methods round-robin until `calls` calls are made; the resident size growth
    // between the end of the first tenth and the end.
    long GrowthOver(size_t calls) {
        const auto& methods = Module().methods;
        size_t made = 0, baseline = 0;
        while (made < calls) {
            for (const auto& method : methods) {
                auto result = host::CallMethod(method, host::PlaceholderArguments(method));
                EXPECT_TRUE(result.value) << method.declarationText;
                if (++made == calls / 10) baseline = ResidentBytes();
                if (made == calls) break;
            }
        }
        return long(ResidentBytes()) - long(baseline);
    }
};

macos::Machine EveryFact() {
    using namespace testing_support;
    macos::Machine machine = WithGestalt({{"sys1", Answer(10)}, {"sys2", Answer(7)},
                                          {"ram ", Answer(1u << 30)}, {"lram", Answer(1u << 30)},
                                          {"pclk", Answer(2000000000u)}, {"cput", Answer(0x139)}});
    machine.pageSize = 4096;
    machine.freePages = 1000;
    machine.sysctlIntegers = {{"hw.ncpu", 2}, {"hw.physicalcpu", 2}, {"hw.logicalcpu", 2}};
    machine.userFullName = "Ada Lovelace";
    machine.userShortName = "ada";
    machine.computerName = "Analytical Engine";
    machine.hostName = "engine";
    machine.ioRegistry.entries =
        Join({{PlatformExpert({{"IOPlatformSerialNumber", macos::PropertyString("W80000000")},
                               {"model", macos::PropertyData(std::string("Macmini3,1\0", 11))}})},
              Interface("en0", macos::PropertyData("\x00\x1F\xA0\x0C\x9E\xD7")),
              Disk("disk0", Serial("  WD-1234  "))});
    machine.systemFont = macos::SystemFont{0, "Lucida Grande"};
    return machine;
}

TEST_F(FlatMemoryTest, ADescribedMachineAnsweredAMillionTimes) {
    Load(EveryFact());
    long growth = GrowthOver(kDescribedCalls);
    EXPECT_TRUE(!kResidentSizeTells || growth < (2 << 20)) << "the process grew by " << growth << " bytes";
}

TEST_F(FlatMemoryTest, TheLiveMachineAnsweredAgainAndAgain) {
    LoadLive();
    long growth = GrowthOver(kLiveCalls);
    EXPECT_TRUE(!kResidentSizeTells || growth < (2 << 20)) << "the process grew by " << growth << " bytes";
}

}  // namespace
