// The string-data wrappers and their fallback on the plugin's code linked into this test against
// our host: the fallback's blocks (the n bytes, four zeros, the requested encoding in the
// record), when it converts and when not, that its failures leave the record untouched, that a
// block goes back the way it was filled, and that a failed malloc is a failure. Hosts that lack a
// piece of the fallback are played through the built plugin (tests/plugin/StringViews_test.cpp),
// since services stay bound in this program once bound.
#include "frame/StringData.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "frame/HostServices.h"
#include "frame/PluginEntry.h"
#include "frame/StringBuild.h"
#include "host/HostStrings.h"
#include "host/Runtime.h"
#include "host/StringData.h"

#include "tests/support/LinkedPluginTest.h"

namespace {
using testing_support::LinkedPluginTest;
using Calls = std::vector<std::string>;

class StringDataTest : public LinkedPluginTest {};

// A record whose every byte is a known pattern, to show that a failure writes nothing.
REALstringData Untouched() {
    REALstringData record;
    std::memset(&record, 0xA5, sizeof record);
    return record;
}

bool Same(const REALstringData& a, const REALstringData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(StringDataTest, FallbackBlocks) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t own, requested;
        std::string expected;
        Calls calls;
    };
    const Case cases[] = {
        {"bytes as stored: the encoding is not asked for", std::string("a\0\xFF", 3), 0x08000100, 0xFFFF,
         std::string("a\0\xFF", 3), {"LenB(s1) -> 3", "StringGetCString(s1)"}},
        {"already in the requested encoding: no conversion", "caf\x8E", 0, 0, "caf\x8E",
         {"REALGetStringEncoding(s1) -> 0x0000", "LenB(s1) -> 4", "StringGetCString(s1)"}},
        {"converted, and the conversion given back", "caf\x8E", 0, 0x08000100, "caf\xC3\xA9",
         {"REALGetStringEncoding(s1) -> 0x0000", "REALConvertString(s1, 0x08000100) -> s2", "LenB(s2) -> 5",
          "StringGetCString(s2)", "REALUnlockString(s2)"}},
        {"an empty string: four zeros", "", 0x0600, 0x0600, "",
         {"REALGetStringEncoding(s1) -> 0x0600", "LenB(s1) -> 0", "StringGetCString(s1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host();
        REALstring string = REALstring(host::NewString(c.bytes, c.own));
        REALstringData record = Untouched();
        ASSERT_EQ(GetStringDataWithoutService(string, c.requested, &record), 1);
        EXPECT_EQ(ServiceCalls(), c.calls);
        ASSERT_NE(record.data, nullptr);
        EXPECT_EQ(record.length, REALword(c.expected.size()));
        EXPECT_EQ(record.encoding, REALword(c.requested)) << "the requested encoding, not the string's own";
        EXPECT_EQ(std::string(static_cast<const char*>(record.data), c.expected.size() + 4),
                  c.expected + std::string(4, '\0'));
        EXPECT_EQ(std::memcmp(record.reserved, Untouched().reserved, sizeof record.reserved), 0)
            << "words 3 and 4 are not set";
        ReleaseStringData(StringDataSource::kFallback, &record);
        EXPECT_EQ(ServiceCalls(), Calls{}) << "the fallback's block goes to free, not to the host";
        host::Release(string);
    }
}

TEST_F(StringDataTest, FallbackFailuresLeaveTheRecordUntouched) {
    struct Case {
        const char* name;
        const char* failing;
        std::string bytes;
        uint32_t own, requested;
        Calls calls;
    };
    const Case cases[] = {
        {"the conversion fails", "REALConvertString", "abc", 0, 0x08000100,
         {"REALGetStringEncoding(s1) -> 0x0000", "REALConvertString(s1, 0x08000100) -> null"}},
        {"raw bytes have no UTF-8 form", "", "\xFF", 0xFFFF, 0x08000100,
         {"REALGetStringEncoding(s1) -> 0xFFFF", "REALConvertString(s1, 0x08000100) -> null"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Settings settings;
        if (*c.failing) settings.failing = {c.failing};
        Host(settings);
        REALstring string = REALstring(host::NewString(c.bytes, c.own));
        REALstringData record = Untouched();
        EXPECT_EQ(GetStringDataWithoutService(string, c.requested, &record), 0);
        EXPECT_TRUE(Same(record, Untouched()));
        EXPECT_EQ(ServiceCalls(), c.calls);
        host::Release(string);
    }
    REALstringData record = Untouched();
    EXPECT_EQ(GetStringDataWithoutService(nullptr, 0xFFFF, &record), 0);
    EXPECT_TRUE(Same(record, Untouched()));
    EXPECT_EQ(ServiceCalls(), Calls{}) << "a null string is not looked at";
}

TEST_F(StringDataTest, ServiceRecordsGoBackToTheService) {
    REALstring string = REALstring(host::NewString("abc", 0x0600));
    REALstringData record = Untouched();
    ASSERT_EQ(REALGetStringData(string, 0xFFFF, &record), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(record.data), size_t(record.length)), "abc");
    EXPECT_EQ(record.encoding, REALword(0xFFFF));
    REALDisposeStringData(&record);

    ASSERT_EQ(FillStringData(string, 0x08000100, &record), StringDataSource::kHost);
    ReleaseStringData(StringDataSource::kHost, &record);
    ReleaseStringData(StringDataSource::kNone, &record);
    EXPECT_EQ(ServiceCalls(), (Calls{"PluginGetStringData(s1, 0xFFFF) -> d1", "PluginDisposeStringData(d1)",
                                     "PluginGetStringData(s1, 0x08000100) -> d2", "PluginDisposeStringData(d2)"}));
    host::Release(string);
}

TEST_F(StringDataTest, FallbackRecordsNeverGoToTheHost) {
    // Filled by the fallback, disposed while the host offers its string-data services: the block
    // goes back to free (the sanitizer leg sees a leak otherwise), the host is not handed it.
    REALstring string = REALstring(host::NewString("abc", 0x0600));
    REALstringData record = Untouched();
    ASSERT_EQ(GetStringDataWithoutService(string, 0xFFFF, &record), 1);
    ServiceCalls();
    REALDisposeStringData(&record);
    EXPECT_EQ(ServiceCalls(), Calls{});
    host::Release(string);
}

TEST_F(StringDataTest, OnlyLenBIsAGlobalMethodOfThisHost) {
    EXPECT_NE(REALLoadFrameworkMethod("LenB( s as string ) as integer"), nullptr);
    EXPECT_EQ(REALLoadFrameworkMethod("Len( s as string ) as integer"), nullptr);
    EXPECT_EQ(REALLoadFrameworkMethod("LenB(s as string) as integer"), nullptr);
    Calls calls;
    for (auto& line : host::TakeLog())
        if (line.rfind("lookup ", 0) != 0) calls.push_back(line);
    EXPECT_EQ(calls, (Calls{"REALLoadGlobalMethod(null, LenB( s as string ) as integer) -> LenB",
                            "REALLoadGlobalMethod(null, Len( s as string ) as integer) -> null",
                            "REALLoadGlobalMethod(null, LenB(s as string) as integer) -> null"}));
}

// The sanitizer's allocator answers null when the system has no room, as malloc does, instead of
// ending the program: a failed allocation is something the code under test must survive.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

// Takes every free range of the address space but one of `room` bytes and some smaller gaps, so
// no block larger than that can be had, while small blocks still can. The address space is filled
// rather than limited: the sanitizers reserve ranges of their own, and an emulator does not pass a
// limit on.
bool FillAddressSpaceBut(size_t room) {
    const int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    void* kept = mmap(nullptr, room, PROT_NONE, kFlags, -1, 0);
    if (kept == MAP_FAILED) return false;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    for (size_t chunk = sizeof(void*) == 8 ? size_t(1) << 46 : size_t(1) << 30; chunk >= page; chunk /= 2)
        while (mmap(nullptr, chunk, PROT_NONE, kFlags, -1, 0) != MAP_FAILED) {
        }
    return munmap(kept, room) == 0;
}

TEST_F(StringDataTest, FailedMallocIsAFailure) {
    const size_t kLarge = size_t(64) << 20;
    // The string's bytes come from pages of their own, so the heap keeps no free room of their
    // size that a later malloc could reuse.
    void* pages = mmap(nullptr, kLarge, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    REALstring string = REALstring(host::NewString(std::string_view(static_cast<const char*>(pages), kLarge), 0xFFFF));
    munmap(pages, kLarge);
    REALstringData record = Untouched();
    // The fallback in a child whose address space has no room for a second copy of the string.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!FillAddressSpaceBut(kLarge / 4)) _exit(3);
        int32_t result = -1;
        try {
            result = GetStringDataWithoutService(string, 0xFFFF, &record);
        } catch (...) {
            _exit(4);
        }
        _exit(result != 0 ? 1 : Same(record, Untouched()) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the fallback crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "0 and the record untouched (1: not 0; 2: the record written; 3: no room kept; 4: an exception)";
    host::TakeLog();
    host::Release(string);
}

}  // namespace
