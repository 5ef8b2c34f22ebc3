// Building host strings from bytes and from Core Foundation strings, on the plugin's code linked
// into this test against our host: the range checks, each encoding's path, the host calls made,
// and that every failure leaves nothing alive.
#include "frame/StringBuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "frame/PluginEntry.h"
#include "host/HostStrings.h"
#include "host/Runtime.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

#include "tests/support/LinkedPluginTest.h"

namespace {
using testing_support::LinkedPluginTest;
using Calls = std::vector<std::string>;
using namespace macos;

// Take ends the life of the string it is given: it copies out the bytes and encoding, checks the
// count, then releases. A string must therefore go through it once and not be used afterwards.
class StringBuildTest : public LinkedPluginTest {
  protected:
    // The bytes and encoding of a built string, which is given back.
    std::pair<std::string, uint32_t> Take(REALstring string) {
        EXPECT_NE(string, nullptr);
        // EXPECT_NE records the failure but does not stop the function, so a null has to leave
        // here before the calls below use it.
        if (!string) return {};
        std::pair<std::string, uint32_t> result = {host::StringBytes(string), host::StringEncoding(string)};
        // Exactly one reference also shows that the code that built the string kept none for
        // itself. It must be read before the release gives that reference up.
        EXPECT_EQ(host::References(string), 1) << "one reference, for the caller";
        host::Release(string);
        return result;
    }
};

// Copies the units in the machine's own byte order, four bytes each and with no byte order mark,
// so U"A" gives 4 bytes. The tests add odd bytes to this result to make malformed input.
std::string UTF32(const std::u32string& text) {
    std::string bytes(text.size() * 4, '\0');
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

std::string UTF16(const std::u16string& text) {
    std::string bytes(text.size() * 2, '\0');
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// The accepted counts run from 1 to 0x7FFFFFFE, and the values here lie just outside both ends and
// far beyond them. The array holds only two bytes, so a count must be refused before any data is
// read, whichever encoding is asked for.
TEST_F(StringBuildTest, CountOutsideTheRangeAsksTheHostNothing) {
    const char data[] = "x";
    for (int64_t count : {int64_t(0), int64_t(-1), int64_t(0x7FFFFFFF), int64_t(1) << 32,
                          std::numeric_limits<int64_t>::min()}) {
        SCOPED_TRACE(count);
        for (uint32_t encoding : {kREALEncodingASCII, kREALEncodingUTF16, kREALEncodingUTF32})
            EXPECT_EQ(REALBuildUnicodeString(data, count, encoding), nullptr);
    }
    // The count is valid here, so only the null pointer can be the cause of the refusal.
    EXPECT_EQ(REALBuildUnicodeString(nullptr, 1, kREALEncodingASCII), nullptr);
    EXPECT_EQ(ServiceCalls(), Calls{});
}

// 0x7FFFFFFE is 2147483646, one below the smallest count refused for being too large. The array is
// far shorter than that, so the host is set to fail the build and no such block is ever read.
TEST_F(StringBuildTest, LargestCountPassesTheRangeCheck) {
    host::Settings failing;
    failing.failing = {"REALBuildString"};
    Host(failing);
    const char data[] = "x";  // the failing host reads none of it
    EXPECT_EQ(REALBuildUnicodeString(data, 0x7FFFFFFE, kREALEncodingASCII), nullptr);
    // The result is null whether the range check or the host refuses, so only this logged call
    // proves that the count got through.
    EXPECT_EQ(ServiceCalls(), Calls{"REALBuildString(2147483646) -> null"});
}

TEST_F(StringBuildTest, EachEncodingsPath) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t encoding;
        std::string expectedBytes;
        uint32_t expectedEncoding;
        Calls calls;
    };
    // The number in REALBuildString is a byte count, and s1, s2 are the strings in the order the
    // host makes them. The literal 0x0600 is the tag expected for ASCII.
    const Calls kTagged = {"REALBuildString(3) -> s1", "REALSetStringEncoding(s1, 0x0600)"};
    // Single-byte encodings, UTF-8 and raw bytes take two host calls. UTF-16 and UTF-32 take four,
    // because the text is first built as UTF-16 and then converted. The byte counts are those of
    // the UTF-16 form: U+1F600 becomes D83D DE00, so with the "!" there are three units and 6
    // bytes. Seven bytes of UTF-32 hold one whole unit, which gives 2 bytes.
    const Case cases[] = {
        {"ASCII kept and tagged", "abc", kREALEncodingASCII, "abc", kREALEncodingASCII, kTagged},
        {"Mac Roman kept and tagged", "\x8E\xA5", kREALEncodingMacRoman, "\x8E\xA5",
         kREALEncodingMacRoman, {"REALBuildString(2) -> s1", "REALSetStringEncoding(s1, 0x0000)"}},
        {"UTF-8 kept and tagged", "\xC3\xA9", kREALEncodingUTF8, "\xC3\xA9", kREALEncodingUTF8,
         {"REALBuildString(2) -> s1", "REALSetStringEncoding(s1, 0x08000100)"}},
        {"raw bytes kept and tagged", std::string("\0\xFF", 2), kREALEncodingNone,
         std::string("\0\xFF", 2), kREALEncodingNone,
         {"REALBuildString(2) -> s1", "REALSetStringEncoding(s1, 0xFFFF)"}},
        {"UTF-16 converted, the intermediate given back", UTF16(u"h\u00e9"), kREALEncodingUTF16,
         "h\xC3\xA9", kREALEncodingUTF8,
         {"REALBuildString(4) -> s1", "REALSetStringEncoding(s1, 0x0100)",
          "REALConvertString(s1, 0x08000100) -> s2", "REALUnlockString(s1)"}},
        {"UTF-32 through UTF-16", UTF32(U"h\u00e9"), kREALEncodingUTF32, "h\xC3\xA9", kREALEncodingUTF8,
         {"REALBuildString(4) -> s1", "REALSetStringEncoding(s1, 0x0100)",
          "REALConvertString(s1, 0x08000100) -> s2", "REALUnlockString(s1)"}},
        {"UTF-32 above U+FFFF becomes a surrogate pair", UTF32(U"\U0001F600!"), kREALEncodingUTF32,
         "\xF0\x9F\x98\x80!", kREALEncodingUTF8,
         {"REALBuildString(6) -> s1", "REALSetStringEncoding(s1, 0x0100)",
          "REALConvertString(s1, 0x08000100) -> s2", "REALUnlockString(s1)"}},
        {"UTF-32 units that are no code point become U+FFFD",
         UTF32(std::u32string{char32_t(0x110000), char32_t(0xD800)}), kREALEncodingUTF32,
         "\xEF\xBF\xBD\xEF\xBF\xBD", kREALEncodingUTF8,
         {"REALBuildString(4) -> s1", "REALSetStringEncoding(s1, 0x0100)",
          "REALConvertString(s1, 0x08000100) -> s2", "REALUnlockString(s1)"}},
        {"UTF-32 trailing bytes ignored", UTF32(U"A") + "xyz", kREALEncodingUTF32, "A",
         kREALEncodingUTF8,
         {"REALBuildString(2) -> s1", "REALSetStringEncoding(s1, 0x0100)",
          "REALConvertString(s1, 0x08000100) -> s2", "REALUnlockString(s1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects its strings to be numbered from s1, so each needs a host of its own.
        Host();
        auto built = Take(REALBuildUnicodeString(c.bytes.data(), int64_t(c.bytes.size()), c.encoding));
        EXPECT_EQ(built, std::make_pair(c.expectedBytes, c.expectedEncoding));
        // The expected lists hold no entry for the release in Take, so a REALUnlockString in them
        // is the plugin giving back its intermediate string.
        EXPECT_EQ(ServiceCalls(), c.calls);
    }
}

// Three bytes pass the range check but hold 3 / 4 = 0 whole units. The result is an empty UTF-8
// string built through the full conversion path, unlike a count of 0, which gives null.
TEST_F(StringBuildTest, UTF32OfOnlyTrailingBytesBuildsFromNoBytes) {
    const char bytes[] = "xyz";
    auto built = REALBuildUnicodeString(bytes, 3, kREALEncodingUTF32);
    EXPECT_EQ(ServiceCalls(), (Calls{"REALBuildString(0) -> s1", "REALSetStringEncoding(s1, 0x0100)",
                                      "REALConvertString(s1, 0x08000100) -> s2",
                                      "REALUnlockString(s1)"}));
    EXPECT_EQ(Take(built), std::make_pair(std::string(), kREALEncodingUTF8));
}

TEST_F(StringBuildTest, UTF32OnBothSidesOfTheFrameBuffer) {
    // 200 units is the size for which the heap test below sees a calloc; 199 stays just under it,
    // and 1000 is well past it.
    for (size_t units : {size_t(199), size_t(200), size_t(1000)}) {
        SCOPED_TRACE(units);
        // Every unit a surrogate pair: the worst case for the work buffer.
        std::u32string text(units, U'\U00010348');
        std::string expected;
        // U+10348 is D800 DF48 in UTF-16 and these four bytes in UTF-8, so each unit takes four
        // bytes in all three forms.
        for (size_t i = 0; i < units; ++i) expected += "\xF0\x90\x8D\x88";
        auto bytes = UTF32(text);
        EXPECT_EQ(Take(REALBuildUnicodeString(bytes.data(), int64_t(bytes.size()), kREALEncodingUTF32)),
                  std::make_pair(expected, kREALEncodingUTF8));
    }
}

TEST_F(StringBuildTest, HostFailuresGiveNullAndLeaveNothing) {
    // 300 units are more than the frame buffer takes, so the UTF-32 cases also pass through the
    // heap buffer on their way to the failure.
    const std::string utf16 = UTF16(u"ab"), utf32 = UTF32(std::u32string(300, U'a'));
    struct Case {
        const char* name;
        const char* failing;
        const std::string& bytes;
        uint32_t encoding;
    };
    const std::string ascii = "ab";
    const Case cases[] = {
        {"build fails, plain", "REALBuildString", ascii, kREALEncodingASCII},
        {"build fails, UTF-16", "REALBuildString", utf16, kREALEncodingUTF16},
        {"build fails, UTF-32 with a heap buffer", "REALBuildString", utf32, kREALEncodingUTF32},
        {"conversion fails, UTF-16", "REALConvertString", utf16, kREALEncodingUTF16},
        {"conversion fails, UTF-32", "REALConvertString", utf32, kREALEncodingUTF32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Settings settings;
        settings.failing = {c.failing};
        Host(settings);
        EXPECT_EQ(REALBuildUnicodeString(c.bytes.data(), int64_t(c.bytes.size()), c.encoding), nullptr);
        // When the conversion fails, the intermediate string already exists and must still be
        // released. A null result alone would not show that it was.
        EXPECT_EQ(host::LiveStrings(), std::vector<std::string>{});
    }
}

TEST_F(StringBuildTest, CoreFoundationStrings) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string expected;
    };
    // The buffer is sized at six bytes a unit, not by the actual text, so 99 units stay in the
    // frame whether they become 198 or 297 bytes, and 100 units go to the heap even as plain
    // ASCII. The two emoji are four UTF-16 units. The explicit length of 5 keeps the U+0000 and
    // the "cd" in the input, so the cut is made by the code under test.
    const Case cases[] = {
        {"99 units in the frame buffer", std::u16string(99, u'\u00e9'), [] {
             std::string s;
             for (int i = 0; i < 99; ++i) s += "\xC3\xA9";
             return s;
         }()},
        {"99 units of three UTF-8 bytes each", std::u16string(99, u'\u20ac'), [] {
             std::string s;
             for (int i = 0; i < 99; ++i) s += "\xE2\x82\xAC";
             return s;
         }()},
        {"100 units in a heap buffer", std::u16string(100, u'x'), std::string(100, 'x')},
        {"100 units of three UTF-8 bytes each, in a heap buffer", std::u16string(100, u'\u20ac'), [] {
             std::string s;
             for (int i = 0; i < 100; ++i) s += "\xE2\x82\xAC";
             return s;
         }()},
        {"surrogate pairs", u"\U0001F600\U0001F600", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        {"cut before an embedded U+0000", std::u16string(u"ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault,
                                                          reinterpret_cast<const UniChar*>(c.units.data()),
                                                          CFIndex(c.units.size()));
        EXPECT_EQ(Take(CFString2RBString(string)), std::make_pair(c.expected, kREALEncodingUTF8));
        // Read after the built string is gone: a count of 1 rules out an extra retain as well as a
        // release.
        EXPECT_EQ(CFGetRetainCount(string), 1) << "the caller's string is not released";
        CFRelease(string);
    }
}

// Heap buffers come from the system's heap, sized for the worst case of their input: six UTF-8
// bytes a unit for Core Foundation strings, a surrogate pair a unit for UTF-32.
TEST_F(StringBuildTest, HeapBuffersAndTheirFailure) {
    // 200 units and 100 units are the smallest sizes that leave the frame buffer for each of the
    // two functions.
    const std::string utf32 = UTF32(std::u32string(200, U'a'));
    const std::u16string units(100, u'\u20ac');
    CFStringRef cfString = CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(units.data()), CFIndex(units.size()));
    // Drops what was logged while the input was being created, so that the first check sees only
    // the plugin's own allocations.
    macos::TakeCalls();
    // Empties the log each time it is called, so each check covers only the calls since the one
    // before. Comparing the whole list also fails on a second calloc.
    auto calloc = [](std::string size) {
        Calls calls;
        for (auto& call : macos::TakeCalls())
            if (call.rfind("calloc(", 0) == 0) calls.push_back(call);
        EXPECT_EQ(calls, Calls{"calloc(1, " + size + ")"});
    };
    REALstring built = REALBuildUnicodeString(utf32.data(), int64_t(utf32.size()), kREALEncodingUTF32);
    // 200 units at four bytes for a surrogate pair are 800 bytes, and the buffer has four more.
    calloc("804");
    Take(built);
    built = CFString2RBString(cfString);
    // 100 units at six bytes each; the text itself needs only 300.
    calloc("600");
    Take(built);
    // Discards the host calls of the two successful builds, so that the check for no calls below
    // speaks of the failed ones alone.
    ServiceCalls();

    // Installed only now because the inputs and the successful builds above needed a working
    // calloc.
    macos::Machine exhausted;
    exhausted.failingCalls["calloc"] = {};
    macos::InstallMachine(exhausted);
    EXPECT_EQ(REALBuildUnicodeString(utf32.data(), int64_t(utf32.size()), kREALEncodingUTF32), nullptr);
    EXPECT_EQ(CFString2RBString(cfString), nullptr);
    EXPECT_EQ(ServiceCalls(), Calls{}) << "nothing reaches the host without a buffer";
    // Puts a default machine back before anything else runs, the release of the string included.
    macos::InstallMachine({});
    CFRelease(cfString);
}

TEST_F(StringBuildTest, CoreFoundationStringsThatGiveNull) {
    EXPECT_EQ(CFString2RBString(nullptr), nullptr);
    struct Case {
        const char* name;
        std::u16string units;
    };
    // The lone surrogates come in both sizes, 1 unit for the frame buffer and 150 for the heap
    // buffer. The single U+0000 is cut before its first character, which leaves nothing and counts
    // as empty.
    const Case cases[] = {
        {"empty", u""},
        {"a lone surrogate cannot be UTF-8, short", std::u16string(1, char16_t(0xD800))},
        {"a lone surrogate cannot be UTF-8, long", std::u16string(150, char16_t(0xDC00))},
        {"only U+0000", std::u16string(1, u'\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFStringRef string = CFStringCreateWithCharacters(kCFAllocatorDefault,
                                                          reinterpret_cast<const UniChar*>(c.units.data()),
                                                          CFIndex(c.units.size()));
        EXPECT_EQ(CFString2RBString(string), nullptr);
        CFRelease(string);
    }
    // Checked once after the loop, so it covers the null string and all the cases together.
    EXPECT_EQ(ServiceCalls(), Calls{}) << "nothing reaches the host";
}

}  // namespace
