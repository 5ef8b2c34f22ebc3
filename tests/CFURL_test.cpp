// File URLs and reading files below a machine's file-system root: what is read, what is refused,
// the error codes, the call log, and the objects given to the caller.
#include <gtest/gtest.h>

#include <filesystem>

#include "macos/interfaces/CoreFoundation/CoreFoundation.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"
#include "macos/sources/live/LiveMachine.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace macos;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class CFURLTest : public ::testing::Test {
  protected:
    // A scratch directory holding the root, "root", and a file beside it that no path may reach.
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        scratch_ = folder_.path();
        root_ = scratch_ / "root";
        folder_.Write("outside.txt", "secret");
        folder_.Write("root/var/db/prefs.xml", "<plist/>");
        folder_.Write("root/empty", "");
        folder_.Write("root/a..b/file", "dots in a name");
        Machine machine;
        machine.fileSystemRoot = root_.string();
        InstallMachine(machine);
        TakeCalls();
    }
    void TearDown() override {
        EXPECT_EQ(LiveCFObjects(), Lines{});
        EXPECT_EQ(TakeCFMisuses(), Lines{});
        InstallMachine(LiveMachine());
    }
    testing_support::TemporaryFolder folder_;
    fs::path scratch_, root_;
};

// What one read gave its caller, compared as a whole, so a row pins the result, the bytes and the
// error code together.
struct Read {
    bool ok;
    std::string bytes;
    SInt32 errorCode;
    bool operator==(const Read& other) const {
        return ok == other.ok && bytes == other.bytes && errorCode == other.errorCode;
    }
};

// gtest calls this when a comparison fails. PrintToString quotes the bytes and escapes those that
// do not print, so an embedded NUL shows up in the message.
void PrintTo(const Read& read, std::ostream* out) {
    *out << (read.ok ? "read " : "failed ") << testing::PrintToString(read.bytes) << " error "
         << read.errorCode;
}

// Takes a path through the whole sequence: string, URL, read, release. It gives back every
// reference it received, so the ledger check in TearDown also covers the failing reads.
Read ReadPath(const std::string& path, bool isDirectory = false) {
    CFStringRef text = CFStringFromText(path);
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, isDirectory);
    // Released before the URL is used, so the reads below also show that the URL does not depend
    // on the caller's reference to the string.
    CFRelease(text);
    // The error code starts at 1, not 0: a row that expects 0 passes only if the read itself
    // writes the code on success.
    Read read{false, "", 1};
    if (!url) return read;
    CFDataRef data = nullptr;
    // Starts as a non-null pointer, so the null check after the call proves that the call cleared
    // it.
    CFDictionaryRef properties = reinterpret_cast<CFDictionaryRef>(kCFBooleanTrue);
    read.ok = CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data, &properties,
                                                       nullptr, &read.errorCode);
    EXPECT_EQ(properties, nullptr) << "no properties are offered";
    EXPECT_EQ(data != nullptr, read.ok) << "data only on success";
    if (data) {
        // Copies by length, not up to a terminator, so a zero byte in the file's content survives
        // into the comparison.
        read.bytes.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                          size_t(CFDataGetLength(data)));
        CFRelease(data);
    }
    CFRelease(url);
    return read;
}

TEST_F(CFURLTest, ReadsBelowTheRootOnly) {
    struct Case {
        const char* name;
        std::string path;
        Read expected;
    };
    // The error code tells the refusals apart: a well-formed path to nothing gives "not found", a
    // refused path gives "unknown". From "/var/db", three ".." steps end one level above the root,
    // where outside.txt really exists, so a reader that followed them would return "secret". The
    // NUL row needs its explicit length of 19: 17 characters of path, the NUL and an "x".
    const Case cases[] = {
        {"a file", "/var/db/prefs.xml", {true, "<plist/>", 0}},
        {"an empty file", "/empty", {true, "", 0}},
        {"doubled slashes", "//var//db/prefs.xml", {true, "<plist/>", 0}},
        {"dot components", "/./var/./db/prefs.xml", {true, "<plist/>", 0}},
        {"a doubled slash does not start at this machine's root",
         "/" + (scratch_ / "outside.txt").string(), {false, "", kCFURLResourceNotFoundError}},
        {"dots inside a name are a name", "/a..b/file", {true, "dots in a name", 0}},
        {"missing", "/var/db/none.xml", {false, "", kCFURLResourceNotFoundError}},
        {"a directory", "/var/db", {false, "", kCFURLUnknownError}},
        {"climbing out of the root", "/../outside.txt", {false, "", kCFURLUnknownError}},
        {"climbing out further down", "/var/db/../../../outside.txt",
         {false, "", kCFURLUnknownError}},
        {"climbing and coming back is still refused", "/var/../var/db/prefs.xml",
         {false, "", kCFURLUnknownError}},
        {"a relative path", "var/db/prefs.xml", {false, "", kCFURLUnknownError}},
        {"a NUL in the path", std::string("/var/db/prefs.xml\0x", 19),
         {false, "", kCFURLUnknownError}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadPath(c.path), c.expected);
        std::string logged = c.path;
        // The log holds the path as the caller wrote it, with doubled slashes, dots and NUL
        // intact, and refused reads are logged too. Taking the calls on each pass leaves the next
        // row an empty log.
        EXPECT_EQ(TakeCalls(), (Lines{"CFURLCreateWithFileSystemPath(\"" + logged + "\")",
                                      "CFURLCreateDataAndPropertiesFromResource(\"" + logged + "\")"}));
    }
}

TEST_F(CFURLTest, DirectoryURLsAndMachinesWithoutARootReadNothing) {
    // The file exists below the root, so the refusal comes from the directory flag alone.
    EXPECT_EQ(ReadPath("/var/db/prefs.xml", true), (Read{false, "", kCFURLUnknownError}));
    InstallMachine(Machine{});
    EXPECT_EQ(ReadPath("/var/db/prefs.xml"), (Read{false, "", kCFURLUnknownError}));
    Machine relative;
    relative.fileSystemRoot = "";
    InstallMachine(relative);
    EXPECT_EQ(ReadPath("/var/db/prefs.xml"), (Read{false, "", kCFURLUnknownError}))
        << "an empty root is not this process's working directory";
}

// A described machine states its files outright; they are read before the root, by the same
// rules for the path, and a file it does not state is read below the root as before.
TEST_F(CFURLTest, FilesTheMachineStates) {
    Machine machine;
    machine.fileSystemRoot = root_.string();
    // The explicit length keeps the trailing zero byte as content: nine characters and the NUL
    // make ten bytes.
    machine.files["/var/db/prefs.xml"] = std::string("<stated/>\0", 10);
    // The root has no such file, so a successful read can come only from this entry, and an empty
    // file still counts as found.
    machine.files["/etc/hosts"] = "";
    InstallMachine(machine);
    Machine statedOnly;
    statedOnly.files["/var/db/prefs.xml"] = "<stated/>";
    struct Case {
        const char* name;
        // A reference, so both machines must be declared before the table and outlive it.
        const Machine& machine;
        std::string path;
        Read expected;
    };
    // The stated files are looked up by the reduced path: "//var/./db//prefs.xml" finds the entry
    // "/var/db/prefs.xml". A path with ".." is refused even where it would reduce to a stated
    // name.
    const Case cases[] = {
        {"a stated file wins over the root's", machine, "/var/db/prefs.xml", {true, std::string("<stated/>\0", 10), 0}},
        {"by its plain path", machine, "//var/./db//prefs.xml", {true, std::string("<stated/>\0", 10), 0}},
        {"an empty stated file", machine, "/etc/hosts", {true, "", 0}},
        {"others below the root", machine, "/empty", {true, "", 0}},
        {"climbing names no stated file", machine, "/var/../var/db/prefs.xml", {false, "", kCFURLUnknownError}},
        {"a stated file without a root", statedOnly, "/var/db/prefs.xml", {true, "<stated/>", 0}},
        {"nothing else without a root", statedOnly, "/empty", {false, "", kCFURLUnknownError}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallMachine(c.machine);
        EXPECT_EQ(ReadPath(c.path), c.expected);
        EXPECT_EQ(ReadPath(c.path, true), (Read{false, "", kCFURLUnknownError})) << "a directory URL reads nothing";
        TakeCalls();
    }
}

TEST_F(CFURLTest, URLs) {
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("/var/db/prefs.xml"),
                                                 kCFURLPOSIXPathStyle, false);
    EXPECT_EQ(CFGetTypeID(url), CFURLGetTypeID());
    // Just the URL is listed: the path came from CFSTR, and constants are not in the ledger.
    EXPECT_EQ(LiveCFObjects(), Lines{"CFURL \"/var/db/prefs.xml\""});
    // A Copy function hands its caller a reference, so the result is released separately from the
    // URL.
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    EXPECT_EQ(CFStringText(path), "/var/db/prefs.xml");
    CFRelease(path);
    CFRelease(url);
    EXPECT_EQ(
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR(""), kCFURLPOSIXPathStyle, false),
        nullptr);
    // Checked before the wrong calls below: an empty path yields no URL, but it is not recorded as
    // misuse.
    EXPECT_EQ(TakeCFMisuses(), Lines{});
    EXPECT_EQ(
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, nullptr, kCFURLPOSIXPathStyle, false),
        nullptr);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("C:\\x"), 2, false),
              nullptr);
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr));
    // Lists the misuses in call order and drains them, without which TearDown would fail this
    // test.
    EXPECT_EQ(TakeCFMisuses(),
              (Lines{"CFURLCreateWithFileSystemPath of null",
                     "CFURLCreateWithFileSystemPath with a path style other than POSIX",
                     "CFURLCreateDataAndPropertiesFromResource of null"}));
    // Calls that were refused are logged as well, with a null argument written as null without
    // quotes. Asking for the type, copying the path and releasing leave no entry.
    EXPECT_EQ(TakeCalls(), (Lines{"CFURLCreateWithFileSystemPath(\"/var/db/prefs.xml\")",
                                  "CFURLCreateWithFileSystemPath(\"\")", "CFURLCreateWithFileSystemPath(null)",
                                  "CFURLCreateWithFileSystemPath(\"C:\\x\")",
                                  "CFURLCreateDataAndPropertiesFromResource(null)"}));
}

}  // namespace
