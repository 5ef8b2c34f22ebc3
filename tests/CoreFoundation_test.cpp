// The Core Foundation layer as a fake that checks its caller: reference counts, the ledger of
// live objects, recorded misuse, and the string conversions the plugin relies on.
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"

#include <gtest/gtest.h>

namespace {
using namespace macos;
using Lines = std::vector<std::string>;

// After each test the ledger and the misuse list must be empty. A test that misuses the API on
// purpose has to take the recorded lines itself.
class CoreFoundationTest : public ::testing::Test {
  protected:
    void TearDown() override {
        EXPECT_EQ(LiveCFObjects(), Lines{});
        EXPECT_EQ(TakeCFMisuses(), Lines{});
    }
};

// Creation gives one reference and CFRetain a second, so the first release leaves the string
// listed and the second removes it.
TEST_F(CoreFoundationTest, LedgerFollowsReferences) {
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, "abc", kCFStringEncodingUTF8);
    EXPECT_EQ(LiveCFObjects(), Lines{"CFString \"abc\""});
    CFRetain(string);
    EXPECT_EQ(CFGetRetainCount(string), 2);
    CFRelease(string);
    EXPECT_EQ(LiveCFObjects(), Lines{"CFString \"abc\""});
    CFRelease(string);
    EXPECT_EQ(LiveCFObjects(), Lines{});
}

// Three kinds of misuse in one run: releasing a dead object, releasing null, and passing a boolean
// where a string is expected. Execution goes on after each, and the length query answers 0.
TEST_F(CoreFoundationTest, MisuseIsRecordedNotCrashed) {
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>("abc"), 3);
    CFRelease(data);
    CFRelease(data);
    CFRelease(nullptr);
    EXPECT_EQ(CFStringGetLength(reinterpret_cast<CFStringRef>(kCFBooleanTrue)), 0);
    EXPECT_EQ(TakeCFMisuses(), (Lines{"CFRelease of an object not alive", "CFRelease of null",
                                     "CFStringGetLength of an object not alive or of another type"}));
}

// Equal literals give the same pointer. Releasing a constant neither frees it nor counts as
// misuse: the key is still readable afterwards, and TearDown finds no misuse recorded.
TEST_F(CoreFoundationTest, ConstantsAreNotCounted) {
    CFStringRef key = CFSTR("IOPlatformUUID");
    EXPECT_EQ(key, CFSTR("IOPlatformUUID"));
    CFRelease(key);
    CFRelease(kCFBooleanTrue);
    EXPECT_EQ(CFStringText(key), "IOPlatformUUID");
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_EQ(LiveCFObjects(), Lines{});
}

TEST_F(CoreFoundationTest, DictionariesHoldTheirEntries) {
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = CFStringFromText("key");
    // 1 << 28 is 268435456, the number the ledger line below shows.
    SInt64 value = 1 << 28;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
    CFDictionarySetValue(dictionary, key, number);
    // The dictionary keeps its own references, so the key and the number stay alive after these
    // two releases.
    CFRelease(key);
    CFRelease(number);
    // The key made from text and the CFSTR constant are different objects with equal content. The
    // value comes back as the same pointer and without a new reference, so it is not released
    // here.
    EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("key")), number) << "keys compare by content";
    EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("other")), nullptr);
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
    EXPECT_EQ(LiveCFObjects(), (Lines{"CFDictionary 1 entries", "CFString \"key\"", "CFNumber 268435456"}));
    // Frees the key and the number along with the dictionary, which TearDown confirms through the
    // empty ledger.
    CFRelease(dictionary);
}

TEST_F(CoreFoundationTest, CStringsMustFitWithTheirTerminator) {
    CFStringRef string = CFStringFromText("h\xC3\xA9");  // 2 units, 3 UTF-8 bytes
    EXPECT_EQ(CFStringGetLength(string), 2);
    // Seven letters and the terminator fill the buffer, so a write by the failing call would show.
    char buffer[8] = "zzzzzzz";
    // The text takes 3 bytes and its terminator a fourth: a size of 3 fails and 4 is just enough.
    EXPECT_FALSE(CFStringGetCString(string, buffer, 3, kCFStringEncodingUTF8));
    EXPECT_EQ(std::string(buffer), "zzzzzzz") << "nothing written on failure";
    EXPECT_TRUE(CFStringGetCString(string, buffer, 4, kCFStringEncodingUTF8));
    EXPECT_EQ(std::string(buffer), "h\xC3\xA9");
    // Here the size is ample, and the call fails because the accented letter has no ASCII form.
    EXPECT_FALSE(CFStringGetCString(string, buffer, 8, kCFStringEncodingASCII));
    CFRelease(string);
}

TEST_F(CoreFoundationTest, StringsFromText) {
    struct Case {
        const char* name;
        const char* text;
        CFStringEncoding encoding;
        CFIndex expectedLength;  // -1: no string
    };
    // Length counts UTF-16 units: the four-byte sequence is one character beyond U+FFFF and so
    // takes a surrogate pair, 2 units. The malformed sequences yield no string at all, not one
    // with replacement characters.
    const Case cases[] = {
        {"ASCII", "abc", kCFStringEncodingASCII, 3},
        {"ASCII refuses high bytes", "\xC3\xA9", kCFStringEncodingASCII, -1},
        {"UTF-8 in UTF-16 units", "\xF0\x9F\x98\x80", kCFStringEncodingUTF8, 2},
        {"invalid UTF-8", "\xC3", kCFStringEncodingUTF8, -1},
        {"overlong UTF-8", "\xC0\xAF", kCFStringEncodingUTF8, -1},
        {"encoded surrogate", "\xED\xA0\x80", kCFStringEncodingUTF8, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, c.text, c.encoding);
        EXPECT_EQ(string ? CFStringGetLength(string) : -1, c.expectedLength);
        if (string) CFRelease(string);
    }
}

// 2^33 is beyond the SInt32 maximum of 2^31 - 1, so reading it as SInt32 returns false, while
// SInt64 returns the value unchanged.
TEST_F(CoreFoundationTest, NumbersReportExactness) {
    SInt64 big = SInt64(1) << 33;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &big);
    SInt64 wide = 0;
    SInt32 narrow = 0;
    EXPECT_TRUE(CFNumberGetValue(number, kCFNumberSInt64Type, &wide));
    EXPECT_EQ(wide, big);
    EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt32Type, &narrow));
    CFRelease(number);
}

}  // namespace
