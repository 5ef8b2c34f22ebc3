// XML property lists as Core Foundation objects: every kind of value, dates against the reference
// date, malformed documents, and the ledger showing that the top object owns everything.
#include <gtest/gtest.h>

#include "macos/interfaces/CoreFoundation/CoreFoundation.h"

namespace {
using namespace macos;
using Lines = std::vector<std::string>;

// Feeds small XML property lists to the parser and checks the resulting objects' types, values and
// ownership. Documents usually pass through InPlist, which adds the plist element, and Parse,
// which wraps the text in a data object for the call. Each test must release the list or error
// string it receives, because the fixture's teardown compares the ledger of live objects, and the
// record of misuses, with empty lists.
class CFPropertyListTest : public ::testing::Test {
  protected:
    // Runs after each test body, so an object left unreleased or a misuse not already taken fails
    // the test that caused it.
    void TearDown() override {
        EXPECT_EQ(LiveCFObjects(), Lines{});
        EXPECT_EQ(TakeCFMisuses(), Lines{});
    }
};

CFDataRef DataOf(const std::string& text) {
    // The length is passed explicitly, so an empty document becomes a data object of zero bytes
    // and a NUL would not cut the text short. CFDataCreate copies the bytes, so the text need not
    // outlive the call.
    return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                        CFIndex(text.size()));
}

// Parses the document; the data object is given back at once.
CFPropertyListRef Parse(const std::string& document, CFStringRef* errorString = nullptr) {
    // The caller owns the returned list, and on failure the error string if it asked for one.
    // Releasing the data first keeps it out of the ledger that the tests compare.
    CFDataRef data = DataOf(document);
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorSystemDefault, data,
                                                             kCFPropertyListImmutable, errorString);
    CFRelease(data);
    return list;
}

std::string InPlist(const std::string& body) {
    return "<plist version=\"1.0\">" + body + "</plist>";
}

TEST_F(CFPropertyListTest, EveryKindBecomesItsObject) {
    CFPropertyListRef list = Parse(InPlist(
        "<dict>"
        "<key>name</key><string>Ada &amp; Bob</string>"
        "<key>count</key><integer>-9223372036854775808</integer>"
        "<key>ratio</key><real>0.5</real>"
        "<key>on</key><true/>"
        "<key>off</key><false/>"
        "<key>bytes</key><data>AAEC/w==</data>"
        "<key>when</key><date>2024-02-29T12:34:56Z</date>"
        "<key>list</key><array><string>x</string><integer>7</integer></array>"
        "<key>inner</key><dict><key>k</key><string>v</string></dict>"
        "</dict>"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(CFGetTypeID(list), CFDictionaryGetTypeID());
    auto top = static_cast<CFDictionaryRef>(list);
    EXPECT_EQ(CFDictionaryGetCount(top), 9);
    // Values are borrowed from the dictionary: they are not released here and stay valid only
    // until the list is.
    auto value = [&](const char* key) { return CFDictionaryGetValue(top, CFSTR(key)); };

    EXPECT_EQ(CFStringText(static_cast<CFStringRef>(value("name"))), "Ada & Bob");
    SInt64 count = 0;
    EXPECT_TRUE(
        CFNumberGetValue(static_cast<CFNumberRef>(value("count")), kCFNumberSInt64Type, &count));
    // The lowest 64-bit value has a magnitude one above INT64_MAX, so a parser that read the
    // digits as a signed number and negated afterwards would overflow.
    EXPECT_EQ(count, INT64_MIN);
    double ratio = 0;
    EXPECT_TRUE(
        CFNumberGetValue(static_cast<CFNumberRef>(value("ratio")), kCFNumberDoubleType, &ratio));
    EXPECT_EQ(ratio, 0.5);
    // Compared by pointer, since Core Foundation has a single object for each boolean value.
    EXPECT_EQ(value("on"), kCFBooleanTrue);
    EXPECT_EQ(value("off"), kCFBooleanFalse);
    auto bytes = static_cast<CFDataRef>(value("bytes"));
    ASSERT_EQ(CFGetTypeID(bytes), CFDataGetTypeID());
    // The base64 text AAEC/w== decodes to 00 01 02 FF. The expected string needs its explicit
    // length of 4, because its first byte is a NUL and would otherwise end it at once.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes)),
                          size_t(CFDataGetLength(bytes))),
              std::string("\x00\x01\x02\xFF", 4));
    ASSERT_EQ(CFGetTypeID(value("when")), CFDateGetTypeID());
    // 8459 days separate 2001-01-01 from 2024-02-29, giving 730857600 seconds; 12:34:56 adds
    // 45296, which makes 730902896.
    EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value("when"))), 730902896.0);
    auto array = static_cast<CFArrayRef>(value("list"));
    ASSERT_EQ(CFGetTypeID(array), CFArrayGetTypeID());
    ASSERT_EQ(CFArrayGetCount(array), 2);
    EXPECT_EQ(CFStringText(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, 0))), "x");
    auto inner = static_cast<CFDictionaryRef>(value("inner"));
    ASSERT_EQ(CFGetTypeID(inner), CFDictionaryGetTypeID());
    EXPECT_EQ(CFStringText(static_cast<CFStringRef>(CFDictionaryGetValue(inner, CFSTR("k")))), "v");

    // The comparison is sensitive to order: a dictionary stands before its entries, while the
    // array follows its two elements.
    EXPECT_EQ(LiveCFObjects(),
              (Lines{"CFDictionary 9 entries", "CFString \"name\"", "CFString \"Ada & Bob\"",
                     "CFString \"count\"", "CFNumber -9223372036854775808", "CFString \"ratio\"",
                     "CFNumber 0.500000", "CFString \"on\"", "CFString \"off\"",
                     "CFString \"bytes\"", "CFData 4 bytes", "CFString \"when\"",
                     "CFDate 730902896.000000", "CFString \"list\"", "CFString \"x\"",
                     "CFNumber 7", "CFArray 2 values", "CFString \"inner\"",
                     "CFDictionary 1 entries", "CFString \"k\"", "CFString \"v\""}))
        << "the booleans are constants";
    // One release must therefore free the whole tree, which the teardown confirms.
    EXPECT_EQ(CFGetRetainCount(list), 1);
    EXPECT_EQ(CFGetRetainCount(value("name")), 1) << "held by its dictionary alone";
    CFRelease(list);
}

TEST_F(CFPropertyListTest, DatesCountFromTheReferenceDate) {
    struct Case {
        const char* date;
        CFAbsoluteTime expected;
    };
    // The cases cover both sides of the zero point and far years on the Gregorian calendar carried
    // backwards. Year 1 lies 2000 years before the reference, five cycles of 146097 days: 730485
    // days, or 63113904000 seconds.
    const Case cases[] = {
        {"2001-01-01T00:00:00Z", 0.0},
        {"2000-12-31T23:59:59Z", -1.0},
        {"1970-01-01T00:00:00Z", -978307200.0},
        {"2024-02-29T12:34:56Z", 730902896.0},
        {"1600-03-01T00:00:00Z", -12649219200.0},
        {"0001-01-01T00:00:00Z", -63113904000.0},
        {"9999-12-31T23:59:59Z", 252423993599.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        CFPropertyListRef list = Parse(InPlist(std::string("<date>") + c.date + "</date>"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(list)), c.expected);
        CFRelease(list);
    }
}

TEST_F(CFPropertyListTest, TopLevelValuesOfEveryKind) {
    struct Case {
        const char* body;
        CFTypeID type;
        Lines live;
    };
    // The live column shows that the plist element itself creates no object, and that a bare
    // boolean adds nothing to the ledger.
    const Case cases[] = {
        {"<string>abc</string>", CFStringGetTypeID(), {"CFString \"abc\""}},
        {"<integer>42</integer>", CFNumberGetTypeID(), {"CFNumber 42"}},
        {"<array/>", CFArrayGetTypeID(), {"CFArray 0 values"}},
        {"<dict/>", CFDictionaryGetTypeID(), {"CFDictionary 0 entries"}},
        {"<data></data>", CFDataGetTypeID(), {"CFData 0 bytes"}},
        {"<true/>", CFBooleanGetTypeID(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        CFPropertyListRef list = Parse(InPlist(c.body));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(CFGetTypeID(list), c.type);
        EXPECT_EQ(LiveCFObjects(), c.live);
        // Also runs for the boolean constant, where the release must not be recorded as a misuse.
        CFRelease(list);
    }
}

TEST_F(CFPropertyListTest, MalformedDocumentsAreNull) {
    // Among the faults are a key without a value, an unknown entity, digits followed by a letter,
    // 29 February in a year that is not a leap year, and a byte that is not valid UTF-8.
    const char* const documents[] = {
        "",
        "<plist version=\"1.0\">",
        "<plist version=\"1.0\"><dict><key>a</key></dict></plist>",
        ("<plist version=\"1.0\"><dict><key>a</key><string>x</string>"
         "<key>a</key><string>y</string></dict></plist>"),  // a key twice
        "<plist version=\"1.0\"><string>a &bogus; b</string></plist>",
        "<plist version=\"1.0\"><integer>12x</integer></plist>",
        "<plist version=\"1.0\"><date>2023-02-29T00:00:00Z</date></plist>",
        "<plist version=\"1.0\"><string>\xFF</string></plist>",
        "not xml at all",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        // The first parse passes no place for an error string, so failure must also work with a
        // null pointer there.
        EXPECT_EQ(Parse(document), nullptr);
        // Preset to something other than null, so the text check below passes only if the parser
        // really stored its own string.
        CFStringRef error = reinterpret_cast<CFStringRef>(kCFBooleanTrue);
        EXPECT_EQ(Parse(document, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(CFStringText(error), "the data is not a valid XML property list");
        CFRelease(error);
    }
    // The same preset serves the opposite check: success has to overwrite it with null, not merely
    // leave it alone.
    CFStringRef error = reinterpret_cast<CFStringRef>(kCFBooleanTrue);
    CFPropertyListRef list = Parse(InPlist("<string>fine</string>"), &error);
    EXPECT_EQ(error, nullptr) << "no error string on success";
    CFRelease(list);
}

TEST_F(CFPropertyListTest, NullDataIsMisuse) {
    EXPECT_EQ(CFPropertyListCreateFromXMLData(kCFAllocatorSystemDefault, nullptr, 0, nullptr),
              nullptr);
    // Taking the record also empties it; otherwise the teardown would find this deliberate misuse
    // and fail the test.
    EXPECT_EQ(TakeCFMisuses(), Lines{"CFPropertyListCreateFromXMLData of null"});
}

}  // namespace
