// sysctl over the machine model: values by number and by name, and the failures that leave the
// caller's answer untouched.
#include "macos/interfaces/libSystem/Sysctl.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"
#include "macos/sources/live/LiveMachine.h"

namespace {
using namespace macos;
using Lines = std::vector<std::string>;

// Put into the answer before each call. It differs from both integers of the machine, so finding
// it afterwards shows that nothing was written.
constexpr SInt32 kUntouched = 0x5A5A5A5A;

// Everything a caller can observe of one call, compared as a whole, so that a failure which also
// changed the answer or the size cannot slip through.
struct Outcome {
    int result;
    int error;  // errno after a failure, 0 after success
    SInt32 answer;
    size_t size;
    bool operator==(const Outcome& other) const {
        return result == other.result && error == other.error && answer == other.answer &&
               size == other.size;
    }
};

// GoogleTest finds this by its name and uses it to print both outcomes when they differ; otherwise
// it would show the raw bytes of the struct.
void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "result " << o.result << " errno " << o.error << " answer " << o.answer << " size "
         << o.size;
}

class SysctlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Machine machine;
        // One value is negative to show that the sign survives. hw.logicalcpu is left out on
        // purpose, to serve as the unknown name.
        machine.sysctlIntegers = {{"hw.ncpu", 8}, {"hw.physicalcpu", -3}};
        InstallMachine(machine);
        // Empties the call log, so the first case finds only its own line there.
        TakeCalls();
    }
    // The installed machine is shared by the whole program, so the live one is put back for the
    // tests that follow.
    void TearDown() override { InstallMachine(LiveMachine()); }
};

TEST_F(SysctlTest, ByNameAndByNumber) {
    struct Case {
        const char* name;
        const char* byName;     // or null for the numbered name
        std::vector<int> mib;
        // The size passed in, which the call overwrites with the size of the value when it
        // succeeds.
        size_t room;
        bool askSizeOnly, setValue;
        Outcome expected;
        const char* logged;
    };
    // With room for 8 bytes the size comes back as 4, the bytes really written, and with no buffer
    // it is the only thing answered. With room for 2 the call fails with ENOMEM and leaves the
    // size at 2. Failing calls are logged like the others, and the numbered name appears as its
    // values, CTL_HW and HW_NCPU being 6 and 3.
    const Case cases[] = {
        {"a name", "hw.physicalcpu", {}, 4, false, false, {0, 0, -3, 4},
         "sysctlbyname(\"hw.physicalcpu\", 4)"},
        {"hardware, number of processors", nullptr, {CTL_HW, HW_NCPU}, 4, false, false,
         {0, 0, 8, 4}, "sysctl({6, 3}, 4)"},
        {"more room than needed", "hw.ncpu", {}, 8, false, false, {0, 0, 8, 4},
         "sysctlbyname(\"hw.ncpu\", 8)"},
        {"the size alone", "hw.ncpu", {}, 0, true, false, {0, 0, kUntouched, 4},
         "sysctlbyname(\"hw.ncpu\", 0)"},
        {"an unknown name", "hw.logicalcpu", {}, 4, false, false, {-1, ENOENT, kUntouched, 4},
         "sysctlbyname(\"hw.logicalcpu\", 4)"},
        {"an unknown number", nullptr, {CTL_HW, 99}, 4, false, false, {-1, ENOENT, kUntouched, 4},
         "sysctl({6, 99}, 4)"},
        {"one level only", nullptr, {CTL_HW}, 4, false, false, {-1, ENOENT, kUntouched, 4},
         "sysctl({6}, 4)"},
        {"too little room", "hw.ncpu", {}, 2, false, false, {-1, ENOMEM, kUntouched, 2},
         "sysctlbyname(\"hw.ncpu\", 2)"},
        {"setting is refused", "hw.ncpu", {}, 4, false, true, {-1, EPERM, kUntouched, 4},
         "sysctlbyname(\"hw.ncpu\", 4, new 4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SInt32 answer = kUntouched;
        SInt32 newValue = 1;
        Outcome outcome{0, 0, 0, c.room};
        // Cleared so that an error left by an earlier case cannot pass for this one's.
        errno = 0;
        void* oldp = c.askSizeOnly ? nullptr : &answer;
        void* newp = c.setValue ? &newValue : nullptr;
        size_t newlen = c.setValue ? sizeof newValue : 0;
        if (c.byName) {
            outcome.result = sysctlbyname(c.byName, oldp, &outcome.size, newp, newlen);
        } else {
            // sysctl takes a pointer to non-const int, and the case is const, so it gets a copy.
            std::vector<int> mib = c.mib;
            outcome.result =
                sysctl(mib.data(), unsigned(mib.size()), oldp, &outcome.size, newp, newlen);
        }
        // errno means something only after a failure, so a success is recorded as 0 whatever errno
        // holds.
        outcome.error = outcome.result == 0 ? 0 : errno;
        outcome.answer = answer;
        EXPECT_EQ(outcome, c.expected);
        EXPECT_EQ(TakeCalls(), Lines{c.logged});
    }
}

}  // namespace
