// The reader of `ioreg -a`: each shared ioreg capture, turned into the property-list form, reads
// into the registry the text reader gives (with the line of each key as its origin); small
// made-up dumps pin the shapes of the form; hostile ones are refused or cut with a warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macos/sources/described/formats/IoregPlist.h"
#include "macos/sources/described/formats/IoregText.h"
#include "tests/support/Captures.h"
#include "tests/support/IoregPlistWriter.h"

namespace {
using namespace macos::described;
using testing_support::IoregPlistOf;
using testing_support::PlistValue;

// The dump as a reader's user sees it: each entry's name, parent, classes and properties, the
// displays, the console user and the Darwin version, and whether lines were given for the last
// two.
std::vector<std::string> Summary(const IoregDump& dump) {
    // Line numbers themselves stay out of the summary, because the two forms print the same fact
    // on different lines; only whether a line was given is told. That lets the text reader's dump
    // and the property-list reader's be compared with plain equality.
    std::vector<std::string> out;
    for (const auto& entry : dump.entries) {
        // An entry without a parent leaves two blanks between "<" and ":", as in "A #1 <  :
        // IOService". The order of entries, classes and properties counts too, since the summaries
        // are compared as lists.
        std::string line = entry.name + " < " + entry.parent + " :";
        for (const auto& name : entry.classes) line += " " + name;
        out.push_back(line);
        for (const auto& [key, value] : entry.properties) out.push_back("  " + key + " = " + PlistValue(value));
    }
    for (const auto& display : dump.displays)
        out.push_back("display " + std::to_string(display.id) + " " + std::to_string(display.openGLMask) + " " +
                      display.registryEntry);
    out.push_back("user " + dump.consoleShortName.value_or("-") + " / " + dump.consoleFullName.value_or("-") +
                  (dump.consoleOrigin.line ? " (a line)" : ""));
    out.push_back("darwin " + (dump.darwinMajor ? std::to_string(*dump.darwinMajor) : "-") +
                  (dump.versionOrigin.line ? " (a line)" : ""));
    return out;
}

// Splits at line feeds, so that line n of a dump stands at index n - 1. A text that ends in a line
// feed gives one last empty string.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The property list is written from what the text reader kept, so this shows that the two readers
// agree, not that the text was read rightly. The MacBookPro8,3 capture is cut and warns when read
// as text, yet the form rewritten from it is whole, which is why no warning is expected from any
// of the three.
TEST(IoregPlistTest, EachCaptureReadsAsItsTextForm) {
    for (const char* name : {"macmini3-1_10.7_ioreg-lw0.txt", "macbookpro8-3_10.6.6_ioreg-l.txt",
                             "macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt"}) {
        SCOPED_TRACE(name);
        std::string text = testing_support::CaptureText(name);
        ASSERT_FALSE(text.empty());
        IoregDump fromText = ReadIoreg(text);
        ASSERT_FALSE(fromText.entries.empty());
        std::string plist = IoregPlistOf(fromText);
        EXPECT_TRUE(LooksLikeIoregPlist(plist));
        EXPECT_FALSE(LooksLikeIoreg(plist));
        IoregDump fromPlist = ReadIoregPlist(plist);
        EXPECT_EQ(Summary(fromPlist), Summary(fromText));
        EXPECT_EQ(fromPlist.warnings.size(), 0u);
        // Every origin is the line of its key.
        std::vector<std::string> lines = Lines(plist);
        // Misplaced origins are counted and checked once per capture, so a shift of all the lines
        // fails once and not once for every property.
        size_t wrong = 0;
        for (const auto& entry : fromPlist.entries) {
            size_t at = entry.origin.line;
            wrong += at == 0 || at > lines.size() || lines[at - 1] != "<key>IORegistryEntryName</key>";
            for (size_t i = 0; i < entry.properties.size(); ++i) {
                size_t line = macos::PropertyOrigin(entry, i).line;
                // A key may hold characters such as & that stand escaped in the XML, so the key as
                // read has to be escaped again before it can match its line.
                wrong += line == 0 || line > lines.size() ||
                         lines[line - 1] != "<key>" + testing_support::PlistEscaped(entry.properties[i].first) + "</key>";
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

std::string Plist(const std::string& top) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + top + "\n</plist>\n";
}

std::string Entry(const std::string& name, const std::string& more = "") {
    // The name comes first and `more` follows it. A case that needs the keys in another order, or
    // no name at all, writes its dictionary out by hand.
    return "<dict><key>IORegistryEntryName</key><string>" + name + "</string>" + more + "</dict>";
}

std::string Nested(int depth, const std::string& inner) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<array>";
        close += "</array>";
    }
    return open + inner + close;
}

// Entries each the only child of the one before.
std::string Chain(size_t depth) {
    // Each entry opens two containers, its dictionary and its children array, so Chain(127) nests
    // 254 deep and Chain(200) 400 deep. The names are empty strings, which still count as names:
    // only an entry with no name key is left out.
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "<dict><key>IORegistryEntryName</key><string/><key>IORegistryEntryChildren</key><array>";
    for (size_t i = 0; i < depth; ++i) text += "</array></dict>";
    return text;
}

TEST(IoregPlistTest, ShapesOfTheForm) {
    const std::string root = "<key>IOObjectClass</key><string>IORegistryEntry</string>";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;  // Summary
        // Only the number is checked here. A part left out costs one warning, even where it takes
        // children along with it.
        size_t warnings;
    };
    const std::vector<std::string> none = {"user - / -", "darwin -"};
    // Adds the two closing lines of a summary whose dump tells neither a console user nor a Darwin
    // version.
    auto with = [&none](std::vector<std::string> lines) {
        lines.insert(lines.end(), none.begin(), none.end());
        return lines;
    };
    // An entry with an id is named by it in hex, 4294967568 giving "id 0x100000110"; one without
    // gets "#" and its place among the entries kept. With two providers, C takes the second place,
    // so P2 is #3 and D is #4: the second printing of C adds no entry and its k is ignored, but
    // its child D joins the first C. The cut at 80 characters falls inside the first key, after
    // "IORegist".
    const Case cases[] = {
        {"a root with children, keys sorted as ioreg writes them",
         Plist("<dict><key>IOKitBuildVersion</key><string>Darwin Kernel Version 11.0.0: x</string>" + root +
               "<key>IORegistryEntryChildren</key><array>" +
               Entry("Macmini3,1", "<key>IOObjectClass</key><string>IOPlatformExpertDevice</string>"
                                   "<key>IORegistryEntryID</key><integer>4294967568</integer>") +
               "</array><key>IORegistryEntryID</key><integer>4294967552</integer>"
               "<key>IORegistryEntryName</key><string>Root</string></dict>"),
         {"Root id 0x100000100 <  : IORegistryEntry",
          "  IOKitBuildVersion = <string>Darwin Kernel Version 11.0.0: x</string>",
          "Macmini3,1 id 0x100000110 < Root id 0x100000100 : IOPlatformExpertDevice IOService",
          "user - / -", "darwin 11 (a line)"},
         0},
        {"an -r array top",
         Plist("<array>" + Entry("A", "<key>IOObjectClass</key><string>IOService</string>") +
               Entry("B", "<key>IORegistryEntryID</key><integer>2</integer>") + "</array>"),
         with({"A #1 <  : IOService", "B id 0x2 <  :"}), 0},
        {"a missing id, a location, an entry without class",
         Plist(Entry("pci8086,2a42", "<key>IORegistryEntryLocation</key><string>2</string>"
                                     "<key>IORegistryEntryChildren</key><array>" + Entry("X") + "</array>")),
         with({"pci8086,2a42@2 #1 <  :", "X #2 < pci8086,2a42@2 #1 :"}), 0},
        {"one entry below two providers is one entry",
         Plist("<array>" +
               Entry("P1", "<key>IORegistryEntryChildren</key><array>" +
                               Entry("C", "<key>IORegistryEntryID</key><integer>9</integer><key>k</key><true/>") +
                               "</array>") +
               Entry("P2", "<key>IORegistryEntryChildren</key><array>" +
                               Entry("C", "<key>IORegistryEntryChildren</key><array>" + Entry("D") +
                                              "</array><key>IORegistryEntryID</key><integer>9</integer><key>k</key><false/>") +
                               "</array>") +
               "</array>"),
         with({"P1 #1 <  :", "C id 0x9 < P1 #1 :", "  k = <true/>", "P2 #3 <  :", "D #4 < C id 0x9 :"}), 0},
        {"a property of each type, and ioreg's own keys left out",
         Plist(Entry("E", "<key>IOObjectRetainCount</key><integer>5</integer>"
                          "<key>IOServiceBusyState</key><integer>0</integer>"
                          "<key>a</key><dict><key>x</key><integer>-49135360</integer></dict>"
                          "<key>b</key><array><string>s &amp; t</string><real>1.5</real></array>"
                          "<key>c</key><data>AAE=</data><key>d</key><date>2011-01-02T03:04:05Z</date>"
                          "<key>e</key><false/>")),
         with({"E #1 <  :", "  a = <dict><key>x</key><integer>-49135360</integer></dict>",
               "  b = <array><string>s &amp; t</string><real>1.5</real></array>", "  c = <data>AAE=</data>",
               "  d = <date>2011-01-02T03:04:05Z</date>", "  e = <false/>"}),
         0},
        {"a value nested 64 deep is kept, 65 deep left out",
         Plist(Entry("E", "<key>kept</key>" + Nested(64, "<true/>") + "<key>lost</key>" + Nested(65, "<true/>"))),
         with({"E #1 <  :", "  kept = " + Nested(64, "<true/>")}), 1},
        {"an entry without a name is left out with its children",
         Plist("<array><dict><key>IORegistryEntryChildren</key><array>" + Entry("X") + "</array></dict>" +
               Entry("Y") + "</array>"),
         with({"Y #1 <  :"}), 1},
        {"children that are not an array",
         Plist(Entry("E", "<key>IORegistryEntryChildren</key><string>no</string>")), with({"E #1 <  :"}), 1},
        {"a child that is not a dictionary",
         Plist(Entry("E", "<key>IORegistryEntryChildren</key><array><string>no</string>" + Entry("F") + "</array>")),
         with({"E #1 <  :", "F #2 < E #1 :"}), 1},
        {"a top that is no entry", Plist("<string>Root</string>"), none, 1},
        {"cut short", Plist(Entry("E")).substr(0, 80), none, 1},
        {"entries nested deeper than the parser holds", Plist(Chain(200)), none, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IoregDump dump = ReadIoregPlist(c.text);
        EXPECT_EQ(Summary(dump), c.expected);
        EXPECT_EQ(dump.warnings.size(), c.warnings);
    }
}
// Hostile dumps end in a warning, never in a crash, and what one may hold is bounded as the text
// form bounds it: 2^20 entries.
TEST(IoregPlistTest, HostileDumps) {
    // Here 200000 containers stand inside each other. Nothing of the upper levels is kept: the
    // result is an empty dump with one warning, not a shortened tree.
    IoregDump deep = ReadIoregPlist(Plist(Chain(100000)));
    EXPECT_EQ(deep.entries.size(), 0u);
    EXPECT_EQ(deep.warnings.size(), 1u);

    EXPECT_EQ(ReadIoregPlist(Plist(Chain(127))).entries.size(), 127u);

    std::string many = "<array>";
    const std::string entry = "<dict><key>IORegistryEntryName</key><string/></dict>";
    // An entry takes 52 bytes, so the list comes to about 52 MiB. The room for one entry more than
    // the loop writes covers the "<array>" in front, and the loop never has to reallocate.
    many.reserve(entry.size() * ((size_t(1) << 20) + 2));
    // One entry more than the limit, so that a limit off by one in either direction changes the
    // count expected below.
    for (size_t i = 0; i < (size_t(1) << 20) + 1; ++i) many += entry;
    IoregDump wide = ReadIoregPlist(Plist(many + "</array>"));
    EXPECT_EQ(wide.entries.size(), size_t(1) << 20);
    ASSERT_EQ(wide.warnings.size(), 1u);
    EXPECT_EQ(wide.warnings[0].message, "more than 1048576 entries; the rest are left out");
}

}  // namespace
