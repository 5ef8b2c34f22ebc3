// plugin-host on captures as they arrive after a Windows tool or an editor saved them: UTF-8 with
// a byte-order mark, UTF-16 in either byte order, with its mark or without. Each shared capture,
// turned into each form here, answers every call as the original does, and --explain names the
// same lines of it; a file in an encoding that is not read says so in one line, and a folder
// passes it over as a file of no known format.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/Utf8.h"
#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/EncodedText.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using testing_support::Encoded;
using testing_support::TextForm;

testing_support::ProgramRun Host(const std::string& arguments, const std::string& input = "") {
    return testing_support::RunProgram(testing_support::PluginHostCommand(arguments), input);
}

std::vector<std::string> SharedCaptures() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(testing_support::CapturesFolder().c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "README" && name != "README.md") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// UTF-16 cannot hold a byte, so a capture whose ioreg strings hold Mac Roman bytes (not UTF-8)
// states other strings once a tool has made it UTF-16: the decoded text's bytes, read by ioreg's
// rule as every ioreg text is (the table below pins one). Its other answers are the original's.
std::string WithoutUserName(const std::string& listing) {
    std::string kept;
    for (size_t start = 0; start < listing.size();) {
        size_t end = std::min(listing.find('\n', start), listing.size());
        const std::string line = listing.substr(start, end - start);
        if (line.rfind("UserName", 0) != 0) kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

TEST(CaptureEncodingsTest, EachSharedCaptureAnswersAsTheOriginalInEveryForm) {
    const std::vector<std::string> names = SharedCaptures();
    ASSERT_GE(names.size(), 10u);
    testing_support::TemporaryFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const TextForm forms[] = {TextForm::UTF8WithMark, TextForm::UTF16LEWithMark, TextForm::UTF16BEWithMark};
    const std::string explained = " --explain MachineID MacModel OSVersionString PhysicalRAM ProcessorCount HardDiscSerial";
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string original = testing_support::CapturePath(name);
        const std::string bytes = testing_support::CaptureText(name);
        ASSERT_FALSE(bytes.empty());
        const auto listing = Host("--machine " + testing_support::Quoted(original));
        const auto explain = Host("--machine " + testing_support::Quoted(original) + explained);
        ASSERT_EQ(listing.status, 0) << listing.errors;
        for (TextForm form : forms) {
            SCOPED_TRACE(testing_support::TextFormName(form));
            const std::string path = scratch.Write(std::string(testing_support::TextFormName(form)) + "/" + name, Encoded(bytes, form));
            const auto got = Host("--machine " + testing_support::Quoted(path));
            const auto gotExplain = Host("--machine " + testing_support::Quoted(path) + explained);
            EXPECT_EQ(got.status, listing.status);
            EXPECT_EQ(Replaced(got.errors, path, original), listing.errors);
            EXPECT_EQ(gotExplain.status, explain.status);
            EXPECT_EQ(Replaced(gotExplain.errors, path, original), explain.errors);
            EXPECT_EQ(Replaced(gotExplain.output, path, original), explain.output);
            if (form != TextForm::UTF8WithMark && !codecs::IsUTF8(bytes)) {
                EXPECT_EQ(WithoutUserName(got.output), WithoutUserName(listing.output));
                continue;
            }
            EXPECT_EQ(got.output, listing.output);
        }
    }
}

struct SmallCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name below the scratch folder, bytes
    std::string arguments;  // "@" stands for the scratch folder's path and "/"
    std::string input;      // standard input
    int status;
    std::string answer;  // a line standard output holds
    std::string errors;  // standard error, whole, "@" standing for the folder as above
};

TEST(CaptureEncodingsTest, SmallCases) {
    const std::string sysctl = "kern.hostname: mini\nhw.ncpu: 2\n";
    const std::string swVers = "ProductName:\tMac OS X\nProductVersion:\t10.6.8\nBuildVersion:\t10K549\n";
    const std::string machineFile = "{\"hostName\": \"mini\", \"gestalt\": {\"ramm\": 2048}}\n";
    const std::string mark = "\xEF\xBB\xBF";
    const std::string utf32 = std::string("\xFF\xFE\x00\x00", 4) + std::string("k\0\0\0e\0\0\0r\0\0\0n\0\0\0", 16);
    // "kern.hostname: mi", a high surrogate with no low one after it, "ni", as UTF-16LE.
    const std::string lone = Encoded("kern.hostname: mi", TextForm::UTF16LEWithMark) + std::string("\x00\xD8", 2) +
                             Encoded("ni\nhw.ncpu: 2\n", TextForm::UTF16LEUnmarked);
    std::string garbage = "\xFF\xFE";
    for (int i = 0; i < 4096; ++i) garbage += char((i * 37 + 11) & 0xFF);
    const std::string ioreg = testing_support::CaptureText("macmini3-1_10.7_ioreg-lw0.txt");
    const char* const host = "HostName = \"mini\" (UTF-8)";
    const SmallCase cases[] = {
        {"sysctl after a UTF-8 mark", {{"s.txt", mark + sysctl}}, "--machine @s.txt HostName", "", 0, host, ""},
        {"sw_vers after a UTF-8 mark", {{"v.txt", mark + swVers}}, "--machine @v.txt OSVersionString", "", 0,
         "OSVersionString = \"Mac OS X 10.6.8\" (ASCII)", ""},
        {"a machine file after a UTF-8 mark", {{"m.json", mark + machineFile}}, "--machine @m.json PhysicalRAM", "", 0,
         "PhysicalRAM = 2147483648", ""},
        {"sw_vers in UTF-16BE without a mark", {{"v.txt", Encoded(swVers, TextForm::UTF16BEUnmarked)}},
         "--machine @v.txt OSVersionString", "", 0, "OSVersionString = \"Mac OS X 10.6.8\" (ASCII)", ""},
        {"a machine file in UTF-16LE without a mark", {{"m.json", Encoded(machineFile, TextForm::UTF16LEUnmarked)}},
         "--machine @m.json HostName", "", 0, host, ""},
        {"UTF-16 piped in", {}, "--machine - HostName", Encoded(sysctl, TextForm::UTF16BEWithMark), 0, host, ""},
        {"UTF-16 in a folder found and read, UTF-32 and garbage passed over",
         {{"d/s.txt", Encoded(sysctl, TextForm::UTF16LEWithMark)}, {"d/t.txt", utf32}, {"d/u.txt", garbage},
          {"d/n.txt", Encoded("Dear support,\n", TextForm::UTF16LEWithMark)}},
         "--machine @d HostName", "", 0, host, ""},
        {"a fleet counts UTF-32 and garbage as passed over",
         {{"f/u1/s.txt", Encoded(sysctl, TextForm::UTF16LEWithMark)}, {"f/u1/t.txt", utf32}, {"f/u1/u.txt", garbage}},
         "--fleet @f HostName 2>&1 >/dev/null | grep -o '1 file read, 2 passed over' >&2", "", 0, "", "1 file read, 2 passed over\n"},
        {"UTF-32 named", {{"t.txt", utf32}}, "--machine @t.txt HostName", "", 2, "",
         "plugin-host: @t.txt: UTF-32 text, which is not read\n"},
        {"UTF-32 without a mark named", {{"t.txt", std::string("k\0\0\0e\0\0\0r\0\0\0n\0\0\0.\0\0\0", 20)}},
         "--machine @t.txt HostName", "", 2, "", "plugin-host: @t.txt: UTF-32 text, which is not read\n"},
        {"a UTF-16 mark before garbage", {{"u.txt", garbage}}, "--machine @u.txt HostName", "", 2, "",
         "plugin-host: @u.txt: not text in an encoding that is read\n"},
        {"binary", {{"b.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20)}}, "--machine @b.png HostName", "", 2,
         "", "plugin-host: @b.png: not text in an encoding that is read\n"},
        {"text of no known format is still named as before", {{"n.txt", Encoded("Dear support,\n", TextForm::UTF16BEWithMark)}},
         "--machine @n.txt HostName", "", 2, "",
         "plugin-host: @n.txt: not a machine file, nor ioreg, sysctl, sw_vers, vm_stat or System Profiler output\n"},
        {"a lone surrogate is one U+FFFD, said where it stands", {{"s.txt", lone}}, "--machine @s.txt HostName", "", 0,
         "HostName = \"mi\xEF\xBF\xBDni\" (UTF-8)",
         "plugin-host: warning: @s.txt:1: 1 UTF-16 unit that is no character, read as U+FFFD\n"},
        {"an odd byte count is one U+FFFD on the last line", {{"s.txt", Encoded(sysctl, TextForm::UTF16BEWithMark) + "x"}},
         "--machine @s.txt HostName", "", 0, host,
         "plugin-host: warning: @s.txt:3: 1 UTF-16 unit that is no character, read as U+FFFD\n"
         "plugin-host: warning: @s.txt:3: not a sysctl line, skipped\n"},
        {"UTF-16 lines ending in CR keep their numbers", {{"s.txt", Encoded("kern.hostname: mini\rhw.ncpu: 2\rjunk\r", TextForm::UTF16LEWithMark)}},
         "--machine @s.txt HostName", "", 0, host, "plugin-host: warning: @s.txt:3: not a sysctl line, skipped\n"},
        {"UTF-16 lines ending in CRLF keep their numbers", {{"s.txt", Encoded("kern.hostname: mini\r\nhw.ncpu: 2\r\n\r\njunk\r\n", TextForm::UTF16BEWithMark)}},
         "--machine @s.txt HostName", "", 0, host, "plugin-host: warning: @s.txt:4: not a sysctl line, skipped\n"},
        // ioreg's strings are Mac Roman bytes: as UTF-16, "\xE5\xCA" became U+00C2 U+00A0, whose
        // UTF-8 bytes ioreg's rule reads as four Mac Roman characters.
        {"a UTF-16 ioreg's strings are the decoded text's bytes", {{"i.txt", Encoded(ioreg, TextForm::UTF16LEWithMark)}},
         "--machine @i.txt UserName", "", 0, "UserName = \"\xE2\x88\x9A\xC3\x87\xC2\xAC\xE2\x80\xA0Svetlana\" (UTF-8)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TemporaryFolder scratch;
        ASSERT_FALSE(scratch.path().empty());
        for (const auto& [name, bytes] : c.files) scratch.Write(name, bytes);
        const std::string at = scratch.path() + "/";
        const auto got = Host(Replaced(c.arguments, "@", at), c.input);
        EXPECT_EQ(got.status, c.status) << got.errors;
        if (!c.answer.empty()) {
            EXPECT_NE(got.output.find(c.answer + "\n"), std::string::npos) << got.output;
        }
        EXPECT_EQ(got.errors, Replaced(c.errors, "@", at));
    }
}

}  // namespace
