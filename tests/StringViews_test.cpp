// The byte and text views on the plugin's code linked into this test against our host, on hosts
// before and from 2012.0 and 2013.0: which services each path calls, that every lock has its
// unlock and every record its dispose, that null strings call nothing, that text tagged 0xFFFF
// reads as Mac Roman, and that the host's UTF-8 is copied once without a look past its count.
// The host version is the plain global the plugin reads, set per case. Every service this host
// offers stays bound once bound in this program, so nothing here depends on order.
#include "frame/StringViews.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/HostServices.h"
#include "frame/PluginEntry.h"
#include "host/HostStrings.h"
#include "host/Runtime.h"
#include "host/StringData.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

#include "tests/support/LinkedPluginTest.h"

namespace {
using testing_support::LinkedPluginTest;
using Calls = std::vector<std::string>;

// Each test calls Host first, since the strings and the log belong to that host. A fresh host
// numbers its strings and records from 1 again, which is why each case can expect s1 and d1.
// ServiceCalls takes the log as it reads it, so every check sees just the calls made since the
// last one.
class StringViewsTest : public LinkedPluginTest {
  protected:
    // A fresh host, and the host version the views go by.
    void Host(double version, const host::Settings& settings = {}) {
        LinkedPluginTest::Host(settings);
        // The views pick their path by this number alone, so a case changes the path by changing
        // it and needs no other host.
        rbversion = version;
    }
    // The string comes back with one reference, owned by the test and given up through
    // host::Release. Making it leaves no line in the service log, so the expected calls start with
    // the view's own.
    REALstring String(const std::string& bytes, uint32_t encoding) {
        return REALstring(host::NewString(bytes, encoding));
    }
    // The address of the one block the host has handed out.
    const void* HandedOut() {
        // Valid only while a view still holds its string data, because a disposed block is no
        // longer listed. With no block the check fails and null is returned, which keeps front()
        // off an empty list.
        auto blocks = host::LiveStringData();
        EXPECT_EQ(blocks.size(), 1u);
        return blocks.empty() ? nullptr : blocks.front().bytes;
    }
};

// The count is given because the literal holds a zero: without it the string would stop after "a".
// A view that measured its text by the zero would answer 1 instead of 3.
const std::string kBytes("a\0\xFF", 3);

TEST_F(StringViewsTest, ByteViewByHostVersion) {
    struct Case {
        const char* name;
        double version;
        // True expects PluginGetStringData and a record to dispose; false expects a lock on the
        // string and a pointer into its own text.
        bool throughService;
    };
    // The byte view changes path at 2013.0, and 2012.99 and 2013.0 stand on either side of that
    // limit. The text view changes at 2012.0 instead, so the two limits must not be merged.
    const Case cases[] = {
        {"2011.0 reads the string record", 2011.0, false},
        {"2012.0 reads the string record", 2012.0, false},
        {"2012.99 reads the string record", 2012.99, false},
        {"2013.0 asks for the string data", 2013.0, true},
        {"2013.03 asks for the string data", 2013.03, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host(c.version);
        REALstring string = String(kBytes, 0x0600);
        {
            rbData view(string);
            // Stops the test here on a wrong length, because the next line reads three bytes from
            // Data() whatever the view holds.
            ASSERT_EQ(view.Length(), 3);
            EXPECT_EQ(std::string(static_cast<const char*>(view.Data()), 3), kBytes);
            // The calls are read while the view lives, so this branch sees the constructor's calls
            // and the check after the block sees the destructor's alone.
            if (c.throughService) {
                EXPECT_EQ(view.Data(), HandedOut()) << "the host's block, not a copy";
                // The data is asked for as 0xFFFF although the string is tagged 0x0600, and the
                // three bytes come back unchanged.
                EXPECT_EQ(ServiceCalls(), Calls{"PluginGetStringData(s1, 0xFFFF) -> d1"});
                EXPECT_EQ(host::References(string), 1) << "not locked";
            } else {
                EXPECT_EQ(view.Data(), host::StoredBytes(string)) << "the text of the string record";
                EXPECT_EQ(ServiceCalls(), Calls{"REALLockString(s1)"});
                // One reference is the test's and one is the view's lock, which keeps the text in
                // place while Data() points into it.
                EXPECT_EQ(host::References(string), 2);
            }
        }
        // The view has been destroyed by now, so exactly one release matching its path must be in
        // the log: a dispose for d1 or an unlock for s1.
        EXPECT_EQ(ServiceCalls(), c.throughService ? Calls{"PluginDisposeStringData(d1)"}
                                                   : Calls{"REALUnlockString(s1)"});
        EXPECT_EQ(host::References(string), 1);
        host::Release(string);
    }
}

// Three ways to have no bytes are tried: a null string, a service that fails and a string of
// length zero. All of them must answer null and 0, so a caller needs one test for them.
TEST_F(StringViewsTest, EmptyByteViews) {
    // One version for each path of the byte view, since both must withstand a null string.
    for (double version : {2011.0, 2013.03}) {
        SCOPED_TRACE(version);
        Host(version);
        {
            rbData view(nullptr);
            EXPECT_EQ(view.Data(), nullptr);
            EXPECT_EQ(view.Length(), 0);
        }
        EXPECT_EQ(ServiceCalls(), Calls{}) << "a null string calls nothing, made or destroyed";
    }
    host::Settings failing;
    // The service named here answers 0 instead of a record. The view must remember that it got
    // none, or its destructor would dispose a record that never existed.
    failing.failing = {"PluginGetStringData"};
    Host(2013.03, failing);
    REALstring string = String("abc", 0x0600);
    {
        rbData view(string);
        EXPECT_EQ(view.Data(), nullptr);
        EXPECT_EQ(view.Length(), 0);
    }
    EXPECT_EQ(ServiceCalls(), Calls{"PluginGetStringData(s1, 0xFFFF) -> 0"}) << "nothing to dispose";
    host::Release(string);
    // An empty string's data is no bytes at all: null, as a null string's, and nothing to dispose
    // but the record.
    Host(2013.03);
    REALstring empty = String("", 0x0600);
    {
        rbData view(empty);
        EXPECT_EQ(view.Data(), nullptr);
        EXPECT_EQ(view.Length(), 0);
    }
    host::Release(empty);
}

// A host before 2013.0 hands over its string record, whose count word a broken host may leave
// negative: that is no bytes at all, never a length read as a huge unsigned one.
TEST_F(StringViewsTest, ANegativeCountInAnOldHostsRecordIsNoBytes) {
    // Both versions lie below 2013.0, where the view reads the count from the record itself and
    // not from the service.
    for (double version : {2011.0, 2012.0}) {
        SCOPED_TRACE(version);
        Host(version);
        REALstring string = String("abc", 0x0600);
        REALword count;
        char* record = reinterpret_cast<char*>(string);
        // The count is the fourth word of the record, hence the offset of three words. It is kept
        // so that it can be put back before the host uses the string again. memcpy reads it
        // without asking anything of the record's type or alignment.
        std::memcpy(&count, record + 3 * sizeof(REALword), sizeof count);
        const REALword negative = -1;
        // As an unsigned number -1 becomes the largest value of its width, 4294967295 for 32 bits,
        // so a view that converted before testing the sign would claim far more bytes than the
        // three that exist.
        std::memcpy(record + 3 * sizeof(REALword), &negative, sizeof negative);
        {
            rbData view(string);
            EXPECT_EQ(view.Data(), nullptr);
            EXPECT_EQ(view.Length(), 0);
        }
        // Restored only after the view is gone, so the constructor and the destructor both met the
        // bad count, and before Release, so the host frees the record as it made it. The reference
        // count of 1 shows that the view keeps no lock even when it refuses the bytes.
        std::memcpy(record + 3 * sizeof(REALword), &count, sizeof count);
        EXPECT_EQ(host::References(string), 1);
        host::Release(string);
    }
}

// The log is cut at three points in the life of a text view: after construction, after two reads
// of the text and after destruction. A service that moves from one phase to another fails the test
// even if the text stays right.
TEST_F(StringViewsTest, TextViewByHostVersion) {
    struct Case {
        const char* name;
        double version;
        std::string bytes;
        uint32_t encoding;
        const char* expected;
        // The calls of the constructor, of both GetUTF8 calls together, and of the destructor.
        Calls made, converted, destroyed;
    };
    // Byte 0x8E is é in Mac Roman, which is C3 A9 in UTF-8, and 0xA5 is the bullet, E2 80 A2. Text
    // tagged 0xFFFF is first copied into a new string tagged 0x0000, and the original is let go
    // before the constructor ends, so later calls name the new string only. At 2012.0 the two
    // limits show in one case: the untagged bytes are read under a lock, but the conversion goes
    // through PluginGetStringData.
    const Case cases[] = {
        {"2011.0 converts through the host", 2011.0, "caf\x8E", 0, "caf\xC3\xA9",
         {"REALGetStringEncoding(s1) -> 0x0000", "REALLockString(s1)"},
         {"REALConvertString(s1, 0x08000100) -> s2"},
         {"REALUnlockString(s1)", "REALUnlockString(s2)"}},
        {"2011.99 converts through the host", 2011.99, "x", 0x0600, "x",
         {"REALGetStringEncoding(s1) -> 0x0600", "REALLockString(s1)"},
         {"REALConvertString(s1, 0x08000100) -> s2"},
         {"REALUnlockString(s1)", "REALUnlockString(s2)"}},
        {"2012.0 asks for UTF-8 string data", 2012.0, "caf\x8E", 0, "caf\xC3\xA9",
         {"REALGetStringEncoding(s1) -> 0x0000", "REALLockString(s1)"},
         {"PluginGetStringData(s1, 0x08000100) -> d1"},
         {"REALUnlockString(s1)", "PluginDisposeStringData(d1)"}},
        {"2013.03 asks for UTF-8 string data", 2013.03, "h\xC3\xA9", 0x08000100, "h\xC3\xA9",
         {"REALGetStringEncoding(s1) -> 0x08000100", "REALLockString(s1)"},
         {"PluginGetStringData(s1, 0x08000100) -> d1"},
         {"REALUnlockString(s1)", "PluginDisposeStringData(d1)"}},
        {"bytes without encoding before 2013.0: read directly as Mac Roman", 2012.0, "\x8E", 0xFFFF, "\xC3\xA9",
         {"REALGetStringEncoding(s1) -> 0xFFFF", "REALLockString(s1)", "REALBuildString(1) -> s2",
          "REALSetStringEncoding(s2, 0x0000)", "REALUnlockString(s1)"},
         {"PluginGetStringData(s2, 0x08000100) -> d1"},
         {"REALUnlockString(s2)", "PluginDisposeStringData(d1)"}},
        {"bytes without encoding from 2013.0: through string data as Mac Roman", 2013.03, "\x8E!", 0xFFFF,
         "\xC3\xA9!",
         {"REALGetStringEncoding(s1) -> 0xFFFF", "PluginGetStringData(s1, 0xFFFF) -> d1",
          "REALBuildString(2) -> s2", "REALSetStringEncoding(s2, 0x0000)", "PluginDisposeStringData(d1)"},
         {"PluginGetStringData(s2, 0x08000100) -> d2"},
         {"REALUnlockString(s2)", "PluginDisposeStringData(d2)"}},
        {"bytes without encoding on an old host", 2011.0, "\xA5", 0xFFFF, "\xE2\x80\xA2",
         {"REALGetStringEncoding(s1) -> 0xFFFF", "REALLockString(s1)", "REALBuildString(1) -> s2",
          "REALSetStringEncoding(s2, 0x0000)", "REALUnlockString(s1)"},
         {"REALConvertString(s2, 0x08000100) -> s3"},
         {"REALUnlockString(s2)", "REALUnlockString(s3)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host(c.version);
        REALstring string = String(c.bytes, c.encoding);
        {
            rbText view(string);
            // Must come before the first GetUTF8: the constructor may retag the text but must not
            // convert it yet.
            EXPECT_EQ(ServiceCalls(), c.made);
            EXPECT_STREQ(view.GetUTF8(), c.expected);
            // The second call has to be answered from the first result; a repeated conversion
            // would add a line to the converted list below.
            EXPECT_STREQ(view.GetUTF8(), c.expected);
            EXPECT_EQ(ServiceCalls(), c.converted) << "converted once";
        }
        EXPECT_EQ(ServiceCalls(), c.destroyed);
        // Whichever string the view ended up holding, the caller's own must be back to the one
        // reference it had.
        EXPECT_EQ(host::References(string), 1);
        host::Release(string);
    }
}

TEST_F(StringViewsTest, HostTextIsCopiedOnceWithoutReadingPastItsCount) {
    // The host promises nothing after the counted bytes, so the view copies them once, whatever
    // follows them; a host that ends the block at an unreadable page faults any look past it.
    struct Case {
        const char* name;
        // The first puts a non-zero byte right after the text, the second makes the block end
        // where reading must stop. Both false is the friendly host that adds a zero.
        bool unterminated, exact;
        std::string text;
    };
    // The empty text is the sharpest case: its block has no readable byte at all, so even a look
    // at the first one would fault.
    const Case cases[] = {
        {"a zero after the text", false, false, "abc"},
        {"a non-zero byte after the text", true, false, "abc"},
        {"nothing readable after the text", false, true, "abc"},
        {"nothing readable after a text of one byte", false, true, "x"},
        {"nothing readable after an empty text", false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Settings settings;
        settings.unterminatedStringData = c.unterminated;
        settings.exactStringData = c.exact;
        Host(2013.03, settings);
        // Tagged as UTF-8 already, so no Mac Roman copy is built and the one block in play is the
        // one the text is copied from.
        REALstring string = String(c.text, 0x08000100);
        {
            rbText view(string);
            const char* text = view.GetUTF8();
            // Asked for after GetUTF8, which fetches the block, and before the view closes, which
            // disposes it. At any other moment HandedOut would find no block.
            const void* block = HandedOut();
            // Building the string reads up to the first zero, so it equals the case's text only if
            // the copy has its own terminator.
            EXPECT_EQ(std::string(text), c.text);
            EXPECT_NE(text, block) << "a copy owned by the view, zero-terminated";
            EXPECT_EQ(view.GetUTF8(), text) << "the same text on every call";
        }
        // One PluginGetStringData for two GetUTF8 calls, and the same calls for each case: what
        // follows the text changes nothing in how the view deals with the host.
        EXPECT_EQ(ServiceCalls(),
                  (Calls{"REALGetStringEncoding(s1) -> 0x08000100", "REALLockString(s1)",
                         "PluginGetStringData(s1, 0x08000100) -> d1", "REALUnlockString(s1)",
                         "PluginDisposeStringData(d1)"}));
        host::Release(string);
    }
}

TEST_F(StringViewsTest, AFailedCopyIsTheEmptyText) {
    macos::Machine exhausted;
    // Makes the allocation of the view's copy fail, while the host still delivers its string data.
    exhausted.failingCalls["calloc"] = {};
    macos::InstallMachine(exhausted);
    host::Settings settings;
    settings.unterminatedStringData = true;
    Host(2013.03, settings);
    REALstring string = String("abc", 0x08000100);
    // Drops what the setup logged, so the list checked below holds only what the view did.
    macos::TakeCalls();
    {
        rbText view(string);
        ASSERT_NE(view.GetUTF8(), nullptr);
        // This is the second request for the text, yet the log below has a single calloc: a failed
        // copy is remembered as the empty text and not tried again.
        EXPECT_STREQ(view.GetUTF8(), "") << "no room for the copy";
    }
    // Seven bytes are asked for a text of three, so the request is four bytes larger than the
    // counted text.
    EXPECT_EQ(macos::TakeCalls(), Calls{"calloc(1, 7)"});
    // The installed machine outlives this test's local variable, so the failing one is replaced
    // before anything else allocates through it.
    macos::InstallMachine({});
    host::Release(string);
}

TEST_F(StringViewsTest, EmptyTextViews) {
    // One version below the text view's limit of 2012.0, one at it and one past the byte view's
    // limit of 2013.0.
    for (double version : {2011.0, 2012.0, 2013.03}) {
        SCOPED_TRACE(version);
        Host(version);
        {
            rbText view(nullptr);
            // Callers may pass the result on as a C string without a test, so it must be "" and
            // never null, even for a null string.
            ASSERT_NE(view.GetUTF8(), nullptr);
            EXPECT_STREQ(view.GetUTF8(), "");
        }
        EXPECT_EQ(ServiceCalls(), Calls{}) << "a null string calls nothing";
    }
    struct Case {
        const char* name;
        double version;
        const char* failing;
        // The whole life of the view in one list, as the log is read only after the view is gone.
        Calls calls;
    };
    // Each list ends with the unlock of s1 and nothing more: a conversion that gave null or 0
    // leaves no second string to unlock and no record to dispose.
    const Case failures[] = {
        {"the conversion fails", 2011.0, "REALConvertString",
         {"REALGetStringEncoding(s1) -> 0x0000", "REALLockString(s1)", "REALConvertString(s1, 0x08000100) -> null",
          "REALUnlockString(s1)"}},
        {"the string data fails", 2012.0, "PluginGetStringData",
         {"REALGetStringEncoding(s1) -> 0x0000", "REALLockString(s1)", "PluginGetStringData(s1, 0x08000100) -> 0",
          "REALUnlockString(s1)"}},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        host::Settings settings;
        settings.failing = {c.failing};
        Host(c.version, settings);
        REALstring string = String("abc", 0);
        {
            rbText view(string);
            EXPECT_STREQ(view.GetUTF8(), "");
        }
        EXPECT_EQ(ServiceCalls(), c.calls);
        host::Release(string);
    }
    // Conversion waits for GetUTF8, so a view that is made and dropped costs one encoding query, a
    // lock and its unlock.
    Host(2013.03);
    REALstring string = String("abc", 0);
    { rbText unread(string); }
    EXPECT_EQ(ServiceCalls(), (Calls{"REALGetStringEncoding(s1) -> 0x0000", "REALLockString(s1)",
                                     "REALUnlockString(s1)"}))
        << "a view whose text is never asked for converts nothing";
    host::Release(string);
}

}  // namespace
