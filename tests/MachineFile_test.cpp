// The machine file: every fact of the model written and read back unchanged (bytes, bit
// patterns and order kept), the forms a person may write by hand, and the line of each error
// and warning.
#include "macos/sources/described/formats/MachineFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
using macos::Machine;
using macos::plist::Node;
using namespace macos::described;

// Compares two property values of whatever kind, descending into dictionaries and arrays. The kind
// is compared first of all, so the real 3.0 and the integer 3 are different, as are the text "x"
// and the data "x". A new kind of value needs its own comparison here, or round-trip tests would
// pass while losing it.
bool SameNode(const Node& a, const Node& b) {
    if (a.kind() != b.kind() || a.text() != b.text() || a.integer() != b.integer() || a.boolean() != b.boolean() ||
        a.bytes() != b.bytes() || a.entries().size() != b.entries().size() ||
        a.items().size() != b.items().size())
        return false;
    // The kinds are already known to be equal, so looking at the kind of one side is enough. Reals
    // are compared exactly, with no tolerance, since the file has to give back the same number.
    if (a.kind() == Node::Kind::Real && a.real() != b.real()) return false;
    // The sizes were found equal above, so the index is valid on both sides. Members are compared
    // by position: the same keys in another order make a different dictionary.
    for (size_t i = 0; i < a.entries().size(); ++i)
        if (a.entries()[i].first != b.entries()[i].first ||
            !SameNode(a.entries()[i].second, b.entries()[i].second))
            return false;
    for (size_t i = 0; i < a.items().size(); ++i)
        if (!SameNode(a.items()[i], b.items()[i])) return false;
    return true;
}

// Every field of the model, compared one by one, so a fact the writer drops and the reader
// ignores cannot pass unseen.
void ExpectSameMachine(const Machine& a, const Machine& b) {
    // Equal sizes, together with each selector of one side being found in the other, mean both
    // hold the same set. The ASSERT forms leave only this function, so the calling test goes on
    // after a failure here.
    ASSERT_EQ(a.gestalt.size(), b.gestalt.size());
    for (const auto& [selector, answer] : a.gestalt) {
        SCOPED_TRACE(selector);
        ASSERT_TRUE(b.gestalt.count(selector));
        EXPECT_EQ(answer.response, b.gestalt.at(selector).response);
        EXPECT_EQ(answer.result, b.gestalt.at(selector).result);
    }
    EXPECT_EQ(a.pageSize, b.pageSize);
    EXPECT_EQ(a.freePages, b.freePages);
    // Comparing the raw bytes covers every statistic without naming it, so a word added to the
    // record is checked without a change here. It would compare padding too, which suits a record
    // of equal-sized words.
    EXPECT_EQ(std::memcmp(&a.vmStatistics, &b.vmStatistics, sizeof a.vmStatistics), 0);
    ASSERT_EQ(a.failingCalls.size(), b.failingCalls.size());
    for (const auto& [call, failure] : a.failingCalls) {
        ASSERT_TRUE(b.failingCalls.count(call)) << call;
        EXPECT_EQ(failure.successes, b.failingCalls.at(call).successes) << call;
        EXPECT_EQ(failure.failures, b.failingCalls.at(call).failures) << call;
    }
    EXPECT_EQ(a.ioRegistry.propertiesWithoutDictionary, b.ioRegistry.propertiesWithoutDictionary);
    EXPECT_EQ(a.sysctlIntegers, b.sysctlIntegers);
    EXPECT_EQ(a.mpProcessors, b.mpProcessors);
    EXPECT_EQ(a.currentProcessorMHz, b.currentProcessorMHz);
    EXPECT_EQ(a.maximumProcessorMHz, b.maximumProcessorMHz);
    EXPECT_EQ(a.minimumProcessorMHz, b.minimumProcessorMHz);
    EXPECT_EQ(a.userFullName, b.userFullName);
    EXPECT_EQ(a.userShortName, b.userShortName);
    EXPECT_EQ(a.computerName, b.computerName);
    EXPECT_EQ(a.hostName, b.hostName);
    EXPECT_EQ(a.fileSystemRoot, b.fileSystemRoot);
    EXPECT_EQ(a.files, b.files);
    EXPECT_EQ(a.ioRegistry.masterPortResult, b.ioRegistry.masterPortResult);
    EXPECT_EQ(a.ioRegistry.matchingServicesResult, b.ioRegistry.matchingServicesResult);
    ASSERT_EQ(a.ioRegistry.entries.size(), b.ioRegistry.entries.size());
    // Entries are matched by position, not by name, so the order of the registry is part of what
    // must survive. The size check above is an ASSERT because a shorter second list would
    // otherwise be read past its end.
    for (size_t i = 0; i < a.ioRegistry.entries.size(); ++i) {
        const auto& x = a.ioRegistry.entries[i];
        const auto& y = b.ioRegistry.entries[i];
        SCOPED_TRACE(x.name);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.classes, y.classes);
        EXPECT_EQ(x.parent, y.parent);
        EXPECT_EQ(x.parentLookupFails, y.parentLookupFails);
        EXPECT_EQ(x.propertiesFail, y.propertiesFail);
        ASSERT_EQ(x.properties.size(), y.properties.size());
        for (size_t p = 0; p < x.properties.size(); ++p) {
            EXPECT_EQ(x.properties[p].first, y.properties[p].first);
            EXPECT_TRUE(SameNode(x.properties[p].second, y.properties[p].second))
                << x.properties[p].first;
        }
    }
    ASSERT_EQ(a.displays.size(), b.displays.size());
    for (size_t i = 0; i < a.displays.size(); ++i) {
        EXPECT_EQ(a.displays[i].id, b.displays[i].id);
        EXPECT_EQ(a.displays[i].openGLMask, b.displays[i].openGLMask);
        EXPECT_EQ(a.displays[i].registryEntry, b.displays[i].registryEntry);
    }
    EXPECT_EQ(a.mainDisplay, b.mainDisplay);
    ASSERT_EQ(a.renderers.size(), b.renderers.size());
    for (size_t i = 0; i < a.renderers.size(); ++i) {
        EXPECT_EQ(a.renderers[i].displayMask, b.renderers[i].displayMask);
        EXPECT_EQ(a.renderers[i].contextCreatable, b.renderers[i].contextCreatable);
        EXPECT_EQ(a.renderers[i].extensions, b.renderers[i].extensions);
    }
    ASSERT_EQ(a.systemFont.has_value(), b.systemFont.has_value());
    // Both sides were just asserted to have a font or to have none, so testing one of them allows
    // both to be dereferenced.
    if (a.systemFont) {
        EXPECT_EQ(a.systemFont->family, b.systemFont->family);
        EXPECT_EQ(a.systemFont->name, b.systemFont->name);
    }
}

Node Real(double value) { return macos::PropertyReal(value); }
Node Array(std::vector<Node> items) { return macos::PropertyArray(std::move(items)); }
Node Date(std::string text) { return macos::PropertyDate(std::move(text)); }

// Builds the machine for the round trip. A fact left at its default would compare equal even if
// the writer dropped it, so a field added to the model needs a telling value here as well as a
// line in ExpectSameMachine.
Machine EveryFact() {
    Machine m;
    m.gestalt[macos::FourCharCode("sys1")] = {10, 0};
    m.gestalt[macos::FourCharCode("ram ")] = {macos::SInt32(0x80000000u), 0};  // read unsigned
    // The 32 bits of -1 read as 4294967295 when unsigned, so this clock is a very high one and not
    // one below 1, and it must come back without a warning.
    m.gestalt[macos::FourCharCode("pclk")] = {-1, 0};
    m.gestalt[macos::FourCharCode("cput")] = {0, macos::gestaltUndefSelectorErr};
    // A failed answer that still carries a response: both numbers have to be written, whereas the
    // selector above has only its result to tell.
    m.gestalt[macos::FourCharCode("bclk")] = {7, -50};
    // Its bytes are 0, 1, 2 and 3, which cannot be spelt as four readable characters, so this
    // selector depends on the hexadecimal form of the key.
    m.gestalt[0x00010203] = {1, 0};  // a selector of unprintable characters
    m.pageSize = 16384;
    m.freePages = 4294967295u;
    m.vmStatistics.inactive = 489054;
    m.vmStatistics.speculative = 7076;
    m.vmStatistics.purges = 4294967295u;
    m.failingCalls["IOServiceMatching"] = {};
    // Two calls succeed and then one fails; the two numbers differ so that swapping them in the
    // file would be noticed.
    m.failingCalls["calloc"] = {2, 1};
    // Counts and clocks at the ends of their ranges: from 1 (0 or less is no answer) to the most
    // their words hold; other sysctl names keep any value.
    m.sysctlIntegers = {{"hw.ncpu", 8}, {"hw.physicalcpu", 2147483647}, {"kern.other", -1}};
    m.mpProcessors = 4294967295u;
    m.currentProcessorMHz = 1;
    m.maximumProcessorMHz = 32767;
    m.minimumProcessorMHz = 800;
    m.userFullName = "Ren\xC3\xA9 M\xC3\xBCller";
    m.userShortName = "rene";
    m.computerName = "";
    // The explicit length of 10 keeps the NUL and the x after it: 3 letters, the byte FF, 4
    // letters, NUL, x. Without it the string would end after 8 bytes and the NUL would go
    // untested.
    m.hostName = std::string("bad\xFFname\0x", 10);  // not UTF-8: written as data
    m.files["/var/db/SystemConfiguration/preferences.xml"] = "<plist>\xC3\xA9</plist>\n";
    // The length is needed here too, since the content begins with a NUL and would otherwise be an
    // empty string.
    m.files["/bin/blob"] = std::string("\x00\x01\xFE", 3);
    m.ioRegistry.masterPortResult = 5;
    m.ioRegistry.matchingServicesResult = -536870212;
    m.ioRegistry.propertiesWithoutDictionary = true;
    macos::IORegistryEntryModel root{"Root", {"IORegistryEntry"}, {}, "", false, false};
    // One property for each kind of value, with the cases that are easily confused. The model is
    // 10 characters and a NUL, hence the length 11, and that NUL must survive. The whole real 3.0
    // must not come back as the integer 3, and the unsigned word is a 64-bit pattern with its top
    // bit set, held as a negative number. The parent is given by name and matches the entry before
    // it.
    macos::IORegistryEntryModel platform{
        "0x100000110",
        {"IOPlatformExpertDevice", "IORegistryEntry"},
        {{"model", macos::PropertyData(std::string("Macmini3,1\0", 11))},
         {"IOPlatformUUID", macos::PropertyString("3395359E-035A-5F2A-B9A2-3A8F467D37C8")},
         {"IOBusyInterest", macos::PropertyString("")},
         {"negative", macos::PropertyInteger(-5)},
         {"unsigned word", macos::PropertyInteger(int64_t(0xfffffffffd124100ull))},
         {"real", Real(2.5)},
         {"whole real", Real(3.0)},
         {"yes", macos::PropertyBoolean(true)},
         {"when", Date("2011-06-18T12:56:35Z")},
         {"empty data", macos::PropertyData("")},
         {"list",
          Array({macos::PropertyString("io-apic-0"), Array({}), macos::PropertyDictionary({})})},
         // Dictionaries that look like the tagged values must stay dictionaries.
         {"looks like data", macos::PropertyDictionary({{"data", macos::PropertyString("00")}})},
         {"looks like a dictionary",
          macos::PropertyDictionary({{"dictionary", macos::PropertyDictionary({})}})},
         {"characteristics",
          macos::PropertyDictionary({{"Serial Number", macos::PropertyString("  WD-1 ")},
                                     {"Rotation Rate", macos::PropertyInteger(5400)}})}},
        "Root",
        true,
        true};
    m.ioRegistry.entries = {root, platform};
    // The first display names a registry entry that is not among the two above, and the round trip
    // expects no warning for it: the name is carried as it stands.
    m.displays = {{1, 1, "0x1000002cf"}, {2, 4, ""}};
    m.mainDisplay = 1;
    // Mask 5 is 1 + 4, the masks of both displays, while mask 2 belongs to neither. One renderer
    // states its extensions and the other has none stated, which must stay different from an empty
    // list.
    m.renderers = {{5, true, std::string("GL_ARB_fragment_program GL_EXT_x")},
                   {2, false, std::nullopt}};
    // The model holds the name as Mac Roman bytes but the file is UTF-8, so these two bytes pass
    // through the conversion in both directions.
    m.systemFont = macos::SystemFont{-3, "Lucida \x87\xCA"};  // Mac Roman: a-acute, no-break space
    return m;
}

TEST(MachineFileTest, EveryFactComesBackUnchanged) {
    Machine original = EveryFact();
    // The class chains are no part of the Machine: they go to the writer as a second argument and
    // come back in ioKitClasses, so ExpectSameMachine does not see them and they are compared
    // separately. Each chain starts with the class itself.
    ClassChains classes = {
        {"NVEthernet", {"NVEthernet", "IOEthernetController", "IONetworkController"}}};
    std::string text = WriteMachineFile(original, classes);
    Imported read = ReadMachineFile(text);
    ASSERT_FALSE(read.error) << read.error->line << ": " << read.error->message << "\n" << text;
    // No warnings means the reader knows each key the writer produced, and took no value for one
    // to leave out.
    EXPECT_TRUE(read.warnings.empty());
    ExpectSameMachine(original, read.machine);
    // This also catches what the field comparison has no line for, provided the writer puts it in
    // the text: a fact the reader lost would be absent from the second text.
    EXPECT_EQ(read.ioKitClasses, classes);
    // And the text itself is stable: writing what was read gives the same file.
    EXPECT_EQ(WriteMachineFile(read.machine, read.ioKitClasses), text);
}

// Each text is read once and compared with a machine built in code, without going through the
// writer. That way a mistake shared by reader and writer, which a round trip would hide, is seen
// here.
TEST(MachineFileTest, HandWrittenForms) {
    struct Case {
        const char* name;
        const char* text;
        Machine expected;
    };
    // Applies one change to a default Machine and returns it, so a row states only what its text
    // should set. Anything else the reader touched would differ from the default and fail the
    // comparison.
    auto with = [](auto change) {
        Machine m;
        change(m);
        return m;
    };
    const Case cases[] = {
        {"nothing stated", "{}", Machine{}},
        {"byte order mark and blanks", "\xEF\xBB\xBF \n{ }\n", Machine{}},
        {"a Gestalt number is a success", R"({"gestalt": {"ramm": 2048}})", with([](Machine& m) {
             m.gestalt[macos::FourCharCode("ramm")] = {2048, 0};
         })},
        {"a failure with its result only", R"({"gestalt": {"cput": {"result": -5551}}})",
         with([](Machine& m) {
             m.gestalt[macos::FourCharCode("cput")] = {0, -5551};
         })},
        {"an unsigned word keeps its bits", R"({"gestalt": {"ram ": 4294967295}})",
         with([](Machine& m) {
             // 4294967295 does not fit a signed 32-bit response, whose highest value is
             // 2147483647, so it is stored as the same 32 bits, which read as -1.
             m.gestalt[macos::FourCharCode("ram ")] = {-1, 0};
         })},
        {"a selector in hexadecimal", R"({"gestalt": {"0x73797331": 10}})", with([](Machine& m) {
             // The digits are the character codes of the selector: 73 is s, 79 is y, 73 is s and
             // 31 is 1, so both spellings lead to one key.
             m.gestalt[macos::FourCharCode("sys1")] = {10, 0};
         })},
        {"a file path is made plain", R"({"files": {"/var//db/./x.xml": "text"}})",
         with([](Machine& m) { m.files["/var/db/x.xml"] = "text"; })},
        {"a host name as data", R"({"hostName": {"data": "6D6163"}})",
         with([](Machine& m) { m.hostName = "mac"; })},
        {"an entry with its name alone", R"({"ioRegistry": {"entries": [{"name": "a"}]}})",
         with([](Machine& m) {
             m.ioRegistry.entries.push_back({"a", {}, {}, "", false, false});
         })},
        // The model as text is stored as the registry holds it, data ending in a NUL; the serial
        // is a string there already.
        {"the platform's model as text",
         R"({"ioRegistry": {"entries": [{"name": "p", "classes": ["IOPlatformExpertDevice"],
             "properties": {"model": "Macmini3,1", "IOPlatformSerialNumber": "YM9034YS19X"}}]}})",
         with([](Machine& m) {
             macos::IORegistryEntryModel entry{"p", {"IOPlatformExpertDevice"}, {}, "", false, false};
             // The ten characters of the text gain a closing NUL, giving 11 bytes of data. The
             // conversion depends on the entry's class: the next case has the same key in an entry
             // without that class, and there the value remains a string.
             macos::AddProperty(entry, "model", macos::PropertyData(std::string("Macmini3,1\0", 11)), {});
             macos::AddProperty(entry, "IOPlatformSerialNumber", macos::PropertyString("YM9034YS19X"), {});
             m.ioRegistry.entries.push_back(std::move(entry));
         })},
        {"another entry's model stays text",
         R"({"ioRegistry": {"entries": [{"name": "q", "properties": {"model": "x"}}]}})",
         with([](Machine& m) {
             macos::IORegistryEntryModel entry{"q", {}, {}, "", false, false};
             macos::AddProperty(entry, "model", macos::PropertyString("x"), {});
             m.ioRegistry.entries.push_back(std::move(entry));
         })},
        {"a renderer creates contexts unless told", R"({"renderers": [{"displayMask": 1}]})",
         with([](Machine& m) {
             // An omitted flag means true, and omitted extensions mean not stated rather than an
             // empty text.
             m.renderers.push_back({1, true, std::nullopt});
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported read = ReadMachineFile(c.text);
        ASSERT_FALSE(read.error) << read.error->message;
        EXPECT_TRUE(read.warnings.empty());
        ExpectSameMachine(read.machine, c.expected);
    }
}

// The model written as text reads back, written and read again, as the same machine.
TEST(MachineFileTest, ThePlatformsModelAsTextRoundTrips) {
    Imported read = ReadMachineFile(
        R"({"ioRegistry": {"entries": [{"name": "p", "classes": ["IOPlatformExpertDevice"],
            "properties": {"model": "Macmini3,1"}}]}})");
    ASSERT_FALSE(read.error) << read.error->message;
    // After the first reading the model is data with a closing NUL. Whichever form the writer
    // chooses, the second reading must give those same 11 bytes; a NUL added on each pass would
    // make them 12 and fail the comparison.
    std::string written = WriteMachineFile(read.machine);
    Imported again = ReadMachineFile(written);
    ASSERT_FALSE(again.error) << again.error->message;
    ExpectSameMachine(again.machine, read.machine);
    EXPECT_EQ(WriteMachineFile(again.machine), written);
}

// Each text has one fault. Lines count from 1, and the message is only searched for a telling
// part, so its remaining wording may change without breaking a row.
TEST(MachineFileTest, ErrorsNameTheirLine) {
    struct Case {
        const char* name;
        std::string text;
        size_t line;
        const char* mentions;
    };
    // 70 levels, over the limit of 64. The brackets are balanced, so the text is well-formed JSON
    // and depth alone is the reason to refuse it.
    const std::string deep = std::string(70, '[') + std::string(70, ']');
    std::string many = "{\"x\": [";
    // The loop adds 500000 zeros and the line after it one more, so the list alone exceeds the
    // limit of 500000 values.
    for (int i = 0; i < 500000; ++i) many += "0,";
    many += "0]}";
    // Keys and entry names are told apart by a table once there are more than a few; a name
    // given again is found among the first few, past them, and after the table has grown.
    auto keysThen = [](int count, int again) {
        std::string text = "{\"sysctl\": {";
        for (int i = 0; i < count; ++i) text += "\"k" + std::to_string(i) + "\": 1,";
        return text + "\n\"k" + std::to_string(again) + "\": 2}}";
    };
    auto entriesThen = [](int count, int again) {
        std::string text = "{\"ioRegistry\": {\"entries\": [";
        for (int i = 0; i < count; ++i) text += "{\"name\": \"e" + std::to_string(i) + "\"},";
        return text + "\n{\"name\": \"e" + std::to_string(again) + "\"}]}}";
    };
    // Two rows end a line with a number, the one with the missing colon and the last one. A number
    // is known to be complete only at the character after it, here the line break, so a reader
    // that reported the lines consumed so far would say 4 instead of 3.
    const Case cases[] = {
        {"not an object", "[1]", 1, "one JSON object"},
        {"cut short", "{\n  \"pageSize\": 4096,\n  \"freePages\"", 3, "syntax error"},
        {"stray text after the object", "{}\nx", 2, "syntax error"},
        {"a missing colon before a number at the end of its line",
         "{\n  \"pageSize\": 4096,\n  \"freePages\" 12\n}\n", 3,
         "syntax error while parsing object separator"},
        {"a number as text", "{\n  \"pageSize\": \"4096\"\n}", 2,
         "\"pageSize\" must be a whole number"},
        {"out of its range", "{\n\n  \"currentProcessorMHz\": 40000}", 3, "from -32768 to 32767"},
        {"a negative count", "{\"freePages\": -1}", 1, "from 0 to 4294967295"},
        {"a real where a whole number goes", "{\"pageSize\": 4096.0}", 1, "whole number"},
        {"a selector of three characters", "{\"gestalt\": {\n\"sys\": 1}}", 2,
         "no Gestalt selector"},
        {"a key twice", "{\"pageSize\": 1,\n \"pageSize\": 2}", 2, "appears twice"},
        {"a key again after 7 others", keysThen(7, 3), 2, "\"k3\" appears twice"},
        {"a key again after 8 others", keysThen(8, 0), 2, "\"k0\" appears twice"},
        {"a key again after 9 others", keysThen(9, 8), 2, "\"k8\" appears twice"},
        {"a key again after 5000 others", keysThen(5000, 4321), 2, "\"k4321\" appears twice"},
        {"a selector twice, spelt two ways", "{\"gestalt\": {\"ramm\": 1,\n\"0x72616D6D\": 2}}", 2,
         "\"0x72616D6D\" names a selector already given"},
        {"nesting without end",
         "{\"ioRegistry\": {\"entries\": [{\"name\": \"a\", \"properties\": {\"x\": " + deep +
             "}}]}}",
         1, "nesting deeper than 64"},
        {"more values than a machine needs", many, 1, "more than 500000 values"},
        {"an entry without a name", "{\"ioRegistry\": {\"entries\": [\n{\"classes\": []}]}}", 2,
         "needs a \"name\""},
        {"an entry name twice",
         "{\"ioRegistry\": {\"entries\": [{\"name\": \"a\"},\n{\"name\": \"a\"}]}}", 2,
         "used twice"},
        {"an entry name again after 8 others", entriesThen(8, 7), 2, "\"e7\" is used twice"},
        {"an entry name again after 3000 others", entriesThen(3000, 12), 2, "\"e12\" is used twice"},
        {"data of an odd length",
         "{\"ioRegistry\": {\"entries\": [{\"name\": \"a\", \"properties\": {\n\"m\": {\"data\": "
         "\"abc\"}}}]}}",
         2, "hexadecimal digits"},
        {"a null property",
         "{\"ioRegistry\": {\"entries\": [{\"name\": \"a\", \"properties\": {\"m\": null}}]}}", 1,
         "no property value"},
        {"a relative file path", "{\"files\": {\"etc/x\": \"\"}}", 1, "absolute path"},
        {"a path that climbs", "{\"files\": {\"/a/../b\": \"\"}}", 1, "absolute path"},
        {"one file twice", "{\"files\": {\"/a/b\": \"\", \"/a//b\": \"\"}}", 1, "already given"},
        {"a font name Mac Roman cannot hold", "{\"systemFont\": {\"name\": \"\xE6\x97\xA5\"}}", 1,
         "Mac Roman"},
        {"a font name too long", "{\"systemFont\": {\"name\": \"" + std::string(256, 'a') + "\"}}",
         1, "255"},
        {"bytes that are not UTF-8", "{\n\"userShortName\": \"\xFF\"}", 2, "not UTF-8"},
        {"a flag as a number", "{\"renderers\": [{\"contextCreatable\": 1}]}", 1, "true or false"},
        {"a list where an object goes", "{\"sysctl\": []}", 1, "must be an object"},
        {"a number at the end of its line in a list",
         "{\"ioKitClasses\": {\"x\": [\n\"a\",\n2\n]}}", 3, "\"x\" must be a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported read = ReadMachineFile(c.text);
        // Must be an ASSERT, since the lines below dereference the error.
        ASSERT_TRUE(read.error);
        EXPECT_EQ(read.error->line, c.line);
        EXPECT_NE(read.error->message.find(c.mentions), std::string::npos) << read.error->message;
        EXPECT_EQ(read.error->message.find('\n'), std::string::npos);
        // A refused file reports its error alone. The text with too many values shows it: its key
        // "x" is unknown and would earn a warning in a file that could be read.
        EXPECT_TRUE(read.warnings.empty());
    }
}

// A count, clock or size of 0 or less says nothing a caller could use: it is left out, so its
// query fails, with a warning on its line. A failed answer, and sysctl names that count nothing,
// keep their values.
TEST(MachineFileTest, CountsClocksAndSizesBelowOneAreLeftOut) {
    // The expected result is given as text and not as a Machine, because the writer leaves out
    // facts that are not stated: "{}" then proves the fact is gone, not merely changed, and that
    // no empty "sysctl" or "gestalt" object stays behind.
    struct Case {
        const char* name;
        std::string text;
        size_t line;           // of the warning; 0: none
        const char* expected;  // the machine read, as written again
    };
    const Case cases[] = {
        {"no processors", "{\n\"mpProcessors\": 0}", 2, "{}\n"},
        {"a current speed below 0", "{\"currentProcessorMHz\": -5}", 1, "{}\n"},
        {"a highest speed of 0", "{\"maximumProcessorMHz\": 0}", 1, "{}\n"},
        {"a lowest speed of 0", "{\"minimumProcessorMHz\": 0}", 1, "{}\n"},
        {"hw.ncpu below 0", "{\"sysctl\": {\n\n\"hw.ncpu\": -5}}", 3, "{}\n"},
        {"hw.physicalcpu of 0", "{\"sysctl\": {\"hw.physicalcpu\": 0}}", 1, "{}\n"},
        {"hw.logicalcpu of 0", "{\"sysctl\": {\"hw.logicalcpu\": 0}}", 1, "{}\n"},
        {"no memory", "{\"gestalt\": {\"ramm\": 0}}", 1, "{}\n"},
        {"no bytes of memory", "{\"gestalt\": {\"ram \": 0}}", 1, "{}\n"},
        {"no logical memory", "{\"gestalt\": {\"lram\": {\"response\": 0, \"result\": 0}}}", 1, "{}\n"},
        {"a clock of 0 Hz", "{\"gestalt\": {\"pclk\": 0}}", 1, "{}\n"},
        {"a bus of 0 Hz", "{\"gestalt\": {\"bclk\": 0}}", 1, "{}\n"},
        {"a clock below 0 MHz", "{\"gestalt\": {\"mclk\": -1}}", 1, "{}\n"},
        {"a bus of 0 MHz", "{\"gestalt\": {\"bclm\": 0}}", 1, "{}\n"},
        {"a page size of 0", "{\"pageSize\": 0}", 1, "{}\n"},
        {"a clock above 2^31 Hz is one", "{\"gestalt\": {\"pclk\": 3000000000}}", 0,
         "{\n  \"gestalt\": {\n    \"pclk\": 3000000000\n  }\n}\n"},
        {"a failed answer stays", "{\"gestalt\": {\"ramm\": {\"result\": -5551}}}", 0,
         "{\n  \"gestalt\": {\n    \"ramm\": {\n      \"result\": -5551\n    }\n  }\n}\n"},
        {"no free pages is a count", "{\"freePages\": 0}", 0, "{\n  \"freePages\": 0\n}\n"},
        {"another sysctl name keeps its value", "{\"sysctl\": {\"kern.x\": -1}}", 0,
         "{\n  \"sysctl\": {\n    \"kern.x\": -1\n  }\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported read = ReadMachineFile(c.text);
        ASSERT_FALSE(read.error) << read.error->message;
        EXPECT_EQ(WriteMachineFile(read.machine), c.expected);
        // The line doubles as a flag: 0 expects no warning, any other value exactly one. The
        // ASSERT protects the access to the first warning below.
        ASSERT_EQ(read.warnings.size(), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_EQ(read.warnings[0].line, c.line);
            EXPECT_NE(read.warnings[0].message.find("left out"), std::string::npos);
        }
    }
}

TEST(MachineFileTest, UnknownKeysAreWarningsOnTheirLine) {
    const char* text =
        "{\n"
        "  \"pageSize\": 4096,\n"
        "  \"colour\": \"blue\",\n"
        "  \"ioRegistry\": {\"entries\": [\n"
        "    {\"name\": \"a\", \"kind\": 1}]},\n"
        "  \"gestalt\": {\"sys1\": {\"response\": 10, \"note\": \"x\"}}\n"
        "}\n";
    Imported read = ReadMachineFile(text);
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.warnings.size(), 3u);
    EXPECT_EQ(read.warnings[0].line, 3u);
    EXPECT_EQ(read.warnings[0].message, "unknown key \"colour\" ignored");
    EXPECT_EQ(read.warnings[1].line, 5u);
    EXPECT_EQ(read.warnings[2].line, 6u);
    // The known facts beside the unknown keys are still read, so an unknown key costs only itself.
    EXPECT_EQ(read.machine.pageSize, 4096u);
    EXPECT_EQ(read.machine.gestalt.at(macos::FourCharCode("sys1")).response, 10);
}

// A message quotes at most 40 characters of what it names, so a file of megabytes cannot make a
// message of megabytes; a number no type can hold is said in words of this program.
TEST(MachineFileTest, MessagesQuoteAShortExcerpt) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // the error's, or else the first warning's
    };
    const std::string huge(5000000, '9');
    const std::string long40(40, 'a'), long41(41, 'a');
    // 39 letters and two accented ones of two bytes each: 41 characters in 43 bytes. The excerpt
    // keeps 40 characters, which are 39 + 2 = 41 bytes, hence the substr(0, 41) in its row. A cut
    // at 40 bytes would split the first accented letter and leave broken UTF-8.
    const std::string accents = std::string(39, 'a') + "\xC3\xA9\xC3\xA9";  // 41 characters
    // A text of exactly 40 characters is quoted whole; the ellipsis appears from the 41st on. In
    // the string that never ends, the opening quotation mark is part of what was last read and
    // counts as one of the 40, so only 39 digits follow it.
    const Case cases[] = {
        {"a number of 5,000,000 digits", "{\"pageSize\": " + huge + "}",
         "a number too large for any value: " + huge.substr(0, 40) + "\u2026"},
        {"a string that never ends", "{\"" + huge + "\x01",
         "syntax error while parsing object key - invalid string: control character U+0001 (SOH) "
         "must be escaped to \\u0001; last read: '\"" + huge.substr(0, 39) + "\u2026'; expected "
         "string literal"},
        {"an unknown key of 40 characters", "{\"" + long40 + "\": 1}",
         "unknown key \"" + long40 + "\" ignored"},
        {"an unknown key of 41 characters", "{\"" + long41 + "\": 1}",
         "unknown key \"" + long40 + "\u2026\" ignored"},
        {"characters, not bytes, are counted", "{\"" + accents + "\": 1}",
         "unknown key \"" + accents.substr(0, 41) + "\u2026\" ignored"},
        {"a long key twice", "{\"" + huge + "\": 1, \"" + huge + "\": 2}",
         "the key \"" + huge.substr(0, 40) + "\u2026\" appears twice in one object"},
        {"a long selector", "{\"gestalt\": {\"" + huge + "\": 1}}",
         "\"" + huge.substr(0, 40) +
             "\u2026\" is no Gestalt selector: four ASCII characters or 0x and eight hexadecimal "
             "digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Imported read = ReadMachineFile(c.text);
        // A row does not say whether it expects an error or a warning; the whole message is
        // compared, and its wording settles which one it was.
        if (read.error) {
            EXPECT_EQ(read.error->message, c.message);
        } else {
            ASSERT_FALSE(read.warnings.empty());
            EXPECT_EQ(read.warnings[0].message, c.message);
        }
    }
}

// The check wants an opening brace, after an optional byte order mark and blanks, and then either
// no key or a known key in the outermost object. A lone brace is enough, so the text need not be
// complete. In the "colour" row the known key comes last, behind a nested value with a closing
// brace inside a string, which must not be taken for the end of an object.
TEST(MachineFileTest, AnObjectOfNoKeyOrOfAMachineFilesKeyLooksLikeOne) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {{"{}", true},       {" \r\n\t{", true}, {"\xEF\xBB\xBF{", true},
                          {"", false},        {"[{}]", false},    {"hw.ncpu: 2", false},
                          {"+-o Root", false},
                          {"{\"gestalt\": {\"sys1\": 10}}", true},
                          // An unknown key beside a known one is the reader's warning.
                          {"{\"colour\": {\"a\": [1, \"}\"]}, \"pageSize\": 4096}", true},
                          // Keys of nested objects are not the file's.
                          {"{\"x\": {\"gestalt\": 1}}", false},
                          {"{\"name\": \"x\", \"version\": 2}", false},
                          {"{\"SPHardwareDataType\": []}", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LooksLikeMachineFile(c.text), c.expected);
    }
}

// An entry of very many properties and a dictionary of very many members are written in time
// that grows with them (so the test's time-out, not a clock, catches a writer that searches the
// members written so far for each new one), in their order, and read back the same.
TEST(MachineFileTest, ManyMembersAreWrittenInTheirOrder) {
    constexpr size_t kMembers = 480000;  // within the values a machine file may hold
    std::vector<std::pair<std::string, Node>> members;
    for (size_t i = 0; i < kMembers; ++i) {
        // 7919 shares no factor with 480000, so the products modulo kMembers give each number
        // once: the keys are distinct but scattered, starting k0, k7919, k15838. A writer that
        // sorted its members would be caught by the comparison in order. Changing kMembers to a
        // multiple of 7919 would produce duplicate keys.
        members.emplace_back("k" + std::to_string((i * 7919) % kMembers),
                             macos::PropertyInteger(int64_t(i)));  // not sorted
    }
    Node dictionary = macos::PropertyDictionary(members);
    macos::IORegistryEntryModel entry;
    entry.name = "Root";
    entry.classes = {"IORegistryEntry"};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Node>> properties;
    };
    // The same members are tried at two levels, directly in the entry and inside one dictionary
    // property, since either may be written by its own path.
    const Case cases[] = {
        {"an entry's properties", members},
        {"a dictionary's members", {{"many", dictionary}}},
    };
    Machine m;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entry.properties = c.properties;
        // Replaces the entry of the pass before. Both sets of members in one machine would come to
        // 960000 values, more than the reader accepts.
        m.ioRegistry.entries = {entry};
        Imported read = ReadMachineFile(WriteMachineFile(m));
        ASSERT_FALSE(read.error) << read.error->line << ": " << read.error->message;
        ExpectSameMachine(m, read.machine);
    }

    // A key given twice keeps its first place and takes the later value, as it always has.
    Node one = macos::PropertyInteger(1), two = macos::PropertyInteger(2);
    // The reader refuses a key that appears twice in one object, so the two values of "a" must
    // already be one by the time the text is written. The result is a = 2 and then b = 1: the
    // later value in the earlier place.
    Node twice = macos::PropertyDictionary({{"a", one}, {"b", one}, {"a", two}});
    // Reuses the entry left by the last pass of the loop, so this part relies on the loop having
    // run.
    m.ioRegistry.entries[0].properties = {{"twice", twice}};
    Imported readTwice = ReadMachineFile(WriteMachineFile(m));
    ASSERT_FALSE(readTwice.error);
    const Node& written = readTwice.machine.ioRegistry.entries[0].properties[0].second;
    // An ASSERT, because the checks below index both members.
    ASSERT_EQ(written.entries().size(), 2u);
    EXPECT_EQ(written.entries()[0].first, "a");
    EXPECT_EQ(written.entries()[0].second.integer(), 2);
    EXPECT_EQ(written.entries()[1].first, "b");
}

}  // namespace
