// Tests of the XML property-list parser: a configuration-file fixture, tables
// of accepted values and of documents that must be refused, and sweeps over
// truncated and corrupted documents (run these under the sanitizers).
#include "macos/plist/PropertyListXML.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "macos/model/IORegistry.h"
#include "tests/support/Rounds.h"

namespace macos::plist {

// Whole-value comparison and printing, so that expectations compare trees.
bool operator==(const Node& a, const Node& b) {
    return a.kind() == b.kind() && a.text() == b.text() && a.integer() == b.integer() && a.real() == b.real() &&
           a.boolean() == b.boolean() && a.bytes() == b.bytes() && a.entries() == b.entries() &&
           a.items() == b.items();
}

void PrintTo(const Node& node, std::ostream* os) {
    switch (node.kind()) {
        case Node::Kind::Dict:
            *os << "{";
            for (const auto& [key, value] : node.entries()) {
                *os << testing::PrintToString(key) << ": ";
                PrintTo(value, os);
                *os << ", ";
            }
            *os << "}";
            break;
        case Node::Kind::Array:
            *os << "[";
            for (const Node& item : node.items()) {
                PrintTo(item, os);
                *os << ", ";
            }
            *os << "]";
            break;
        case Node::Kind::String:
            *os << "string " << testing::PrintToString(node.text());
            break;
        case Node::Kind::Integer:
            *os << "integer " << node.integer();
            break;
        case Node::Kind::Real:
            *os << "real " << node.real();
            break;
        case Node::Kind::Boolean:
            *os << (node.boolean() ? "true" : "false");
            break;
        case Node::Kind::Data:
            *os << "data " << testing::PrintToString(node.bytes());
            break;
        case Node::Kind::Date:
            *os << "date " << node.text();
            break;
    }
}

namespace {

Node Str(std::string text) { return macos::PropertyString(std::move(text)); }
Node Int(int64_t value) { return macos::PropertyInteger(value); }
Node Real(double value) { return macos::PropertyReal(value); }
Node Bool(bool value) { return macos::PropertyBoolean(value); }
Node Data(std::string bytes) { return macos::PropertyData(std::move(bytes)); }
Node Date(std::string text) { return macos::PropertyDate(std::move(text)); }
Node Dict(std::vector<std::pair<std::string, Node>> entries) {
    return macos::PropertyDictionary(std::move(entries));
}
Node Array(std::vector<Node> items) { return macos::PropertyArray(std::move(items)); }

std::string InPlist(const std::string& body) {
    return "<plist version=\"1.0\">" + body + "</plist>";
}

// Length of the document up to the end of its root, past which a cut can
// leave a complete document.
size_t RootEnd(const std::string& document) {
    const size_t at = document.rfind("</plist>");
    return at == std::string::npos ? document.size() : at + 8;
}

// Written in the layout of an early Mac OS X system configuration file, as
// the system's configuration daemon writes it (tabs, Apple's DOCTYPE); the
// service and the names are invented. The computer name carries a
// typographic apostrophe, as the system's default names do.
const std::string kPreferences =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>CurrentSet</key>\n"
    "\t<string>/Sets/0</string>\n"
    "\t<key>NetworkServices</key>\n"
    "\t<dict>\n"
    "\t\t<key>0</key>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>AppleTalk</key>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>ConfigMethod</key>\n"
    "\t\t\t\t<string>Node</string>\n"
    "\t\t\t</dict>\n"
    "\t\t\t<key>DNS</key>\n"
    "\t\t\t<dict/>\n"
    "\t\t\t<key>IPv4</key>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>ConfigMethod</key>\n"
    "\t\t\t\t<string>DHCP</string>\n"
    "\t\t\t</dict>\n"
    "\t\t\t<key>Interface</key>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>DeviceName</key>\n"
    "\t\t\t\t<string>en0</string>\n"
    "\t\t\t\t<key>Hardware</key>\n"
    "\t\t\t\t<string>Ethernet</string>\n"
    "\t\t\t\t<key>Type</key>\n"
    "\t\t\t\t<string>Ethernet</string>\n"
    "\t\t\t\t<key>UserDefinedName</key>\n"
    "\t\t\t\t<string>Built-in Ethernet</string>\n"
    "\t\t\t</dict>\n"
    "\t\t\t<key>Proxies</key>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>FTPPassive</key>\n"
    "\t\t\t\t<integer>1</integer>\n"
    "\t\t\t</dict>\n"
    "\t\t\t<key>UserDefinedName</key>\n"
    "\t\t\t<string>Built-in Ethernet</string>\n"
    "\t\t</dict>\n"
    "\t</dict>\n"
    "\t<key>Sets</key>\n"
    "\t<dict>\n"
    "\t\t<key>0</key>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>Network</key>\n"
    "\t\t\t<dict>\n"
    "\t\t\t\t<key>Global</key>\n"
    "\t\t\t\t<dict>\n"
    "\t\t\t\t\t<key>IPv4</key>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>ServiceOrder</key>\n"
    "\t\t\t\t\t\t<array>\n"
    "\t\t\t\t\t\t\t<string>0</string>\n"
    "\t\t\t\t\t\t</array>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t</dict>\n"
    "\t\t\t\t<key>Service</key>\n"
    "\t\t\t\t<dict>\n"
    "\t\t\t\t\t<key>0</key>\n"
    "\t\t\t\t\t<dict>\n"
    "\t\t\t\t\t\t<key>__LINK__</key>\n"
    "\t\t\t\t\t\t<string>/NetworkServices/0</string>\n"
    "\t\t\t\t\t</dict>\n"
    "\t\t\t\t</dict>\n"
    "\t\t\t</dict>\n"
    "\t\t\t<key>UserDefinedName</key>\n"
    "\t\t\t<string>Automatic</string>\n"
    "\t\t</dict>\n"
    "\t</dict>\n"
    "\t<key>System</key>\n"
    "\t<dict>\n"
    "\t\t<key>System</key>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>ComputerName</key>\n"
    "\t\t\t<string>Jane Appleseed\xE2\x80\x99s iBook</string>\n"
    "\t\t\t<key>ComputerNameEncoding</key>\n"
    "\t\t\t<integer>0</integer>\n"
    "\t\t</dict>\n"
    "\t</dict>\n"
    "\t<key>__VERSION__</key>\n"
    "\t<integer>20011031</integer>\n"
    "</dict>\n"
    "</plist>\n";

// A value is one word and a pointer: a copy holds its own copy of everything below it, a moved
// value leaves an empty string behind, and asking a value for what another kind holds answers
// the empty or zero value.
TEST(PropertyListNodeTest, CopiesAreWholeAndApart) {
    EXPECT_LE(sizeof(Node), 16u);
    Node original = Dict({{"a", Array({Str("long enough to be held apart"), Int(7)})},
                          {"d", macos::PropertyData(std::string("\0\1", 2))}});
    Node copy = original;
    original = Int(1);
    EXPECT_EQ(copy, Dict({{"a", Array({Str("long enough to be held apart"), Int(7)})},
                          {"d", macos::PropertyData(std::string("\0\1", 2))}}));
    Node assigned;
    assigned = copy;
    assigned = assigned;  // a value assigned to itself stays whole
    EXPECT_EQ(assigned, copy);

    Node moved = std::move(copy);
    EXPECT_EQ(copy, Str(""));  // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_EQ(moved.entries().size(), 2u);

    // Texts held in the node and beside it, on either side of the 8 bytes it holds.
    for (size_t length : {0, 1, 7, 8, 9, 15, 16, 40}) {
        SCOPED_TRACE(length);
        std::string text(length, 'q');
        if (length) text[0] = '\0';  // bytes, NUL included
        for (const Node& node : {macos::PropertyData(text), Str(text)}) {
            Node copy = node;
            Node moved = std::move(copy);
            Node again;
            again = moved;
            const Node* held[] = {&node, &moved, &again};
            for (const Node* each : held)
                EXPECT_EQ(each->kind() == Node::Kind::Data ? each->bytes() : each->text(), text);
        }
    }

    const Node kinds[] = {Str("x"), Int(-2), macos::PropertyReal(0.5), macos::PropertyBoolean(true),
                          macos::PropertyData("y"), macos::PropertyDate("2011-01-01T00:00:00Z"),
                          Array({Int(1)}), Dict({{"k", Int(1)}})};
    for (const Node& node : kinds) {
        SCOPED_TRACE(testing::PrintToString(node));
        using K = Node::Kind;
        const bool text = node.kind() == K::String || node.kind() == K::Date;
        EXPECT_EQ(node.text().empty(), !text);
        EXPECT_EQ(node.bytes().empty(), node.kind() != K::Data);
        EXPECT_EQ(node.integer() == 0, node.kind() != K::Integer);
        EXPECT_EQ(node.real() == 0, node.kind() != K::Real);
        EXPECT_EQ(node.boolean(), node.kind() == K::Boolean);
        EXPECT_EQ(node.items().empty(), node.kind() != K::Array);
        EXPECT_EQ(node.entries().empty(), node.kind() != K::Dict);
    }
}

TEST(PropertyListXMLTest, ParsesConfigurationFileWhole) {
    const Node expected = Dict({
        {"CurrentSet", Str("/Sets/0")},
        {"NetworkServices",
         Dict({{"0", Dict({
                         {"AppleTalk", Dict({{"ConfigMethod", Str("Node")}})},
                         {"DNS", Dict({})},
                         {"IPv4", Dict({{"ConfigMethod", Str("DHCP")}})},
                         {"Interface", Dict({{"DeviceName", Str("en0")},
                                             {"Hardware", Str("Ethernet")},
                                             {"Type", Str("Ethernet")},
                                             {"UserDefinedName", Str("Built-in Ethernet")}})},
                         {"Proxies", Dict({{"FTPPassive", Int(1)}})},
                         {"UserDefinedName", Str("Built-in Ethernet")},
                     })}})},
        {"Sets",
         Dict({{"0", Dict({
                         {"Network",
                          Dict({{"Global",
                                 Dict({{"IPv4", Dict({{"ServiceOrder", Array({Str("0")})}})}})},
                                {"Service",
                                 Dict({{"0", Dict({{"__LINK__", Str("/NetworkServices/0")}})}})}})},
                         {"UserDefinedName", Str("Automatic")},
                     })}})},
        {"System",
         Dict({{"System", Dict({{"ComputerName", Str("Jane Appleseed\xE2\x80\x99s iBook")},
                                {"ComputerNameEncoding", Int(0)}})}})},
        {"__VERSION__", Int(20011031)},
    });
    EXPECT_EQ(ParseXMLPropertyList(kPreferences), std::optional<Node>(expected));
}

struct GoodCase {
    const char* name;
    std::string document;
    Node expected;
};

TEST(PropertyListXMLTest, AcceptsEveryKindOfValue) {
    const GoodCase cases[] = {
        {"plain string", InPlist("<string>Macintosh HD</string>"), Str("Macintosh HD")},
        {"UTF-8 kept as written", InPlist("<string>Caf\xC3\xA9 \xF0\x9F\x8D\x8E</string>"),
         Str("Caf\xC3\xA9 \xF0\x9F\x8D\x8E")},
        {"whitespace in text kept", InPlist("<string>  two  spaces\n\ttab </string>"),
         Str("  two  spaces\n\ttab ")},
        {"raw greater-than", InPlist("<string>a > b</string>"), Str("a > b")},
        {"empty string self-closed", InPlist("<string/>"), Str("")},
        {"empty string with space", InPlist("<string />"), Str("")},
        {"empty string open and close", InPlist("<string></string>"), Str("")},
        {"comment inside text", InPlist("<string>a<!-- note -->b</string>"), Str("ab")},
        {"line ends normalised", InPlist("<string>a\r\nb\rc\n</string>"), Str("a\nb\nc\n")},
        {"integer zero", InPlist("<integer>0</integer>"), Int(0)},
        {"integer minus zero", InPlist("<integer>-0</integer>"), Int(0)},
        {"integer plus sign", InPlist("<integer>+42</integer>"), Int(42)},
        {"integer negative", InPlist("<integer>-42</integer>"), Int(-42)},
        {"integer leading zeros", InPlist("<integer>007</integer>"), Int(7)},
        {"integer largest", InPlist("<integer>9223372036854775807</integer>"),
         Int(std::numeric_limits<int64_t>::max())},
        {"integer smallest", InPlist("<integer>-9223372036854775808</integer>"),
         Int(std::numeric_limits<int64_t>::min())},
        {"real fraction", InPlist("<real>1.5</real>"), Real(1.5)},
        {"real negative", InPlist("<real>-0.25</real>"), Real(-0.25)},
        {"real exponent", InPlist("<real>1e3</real>"), Real(1000.0)},
        {"real signed exponent", InPlist("<real>+2.5E-3</real>"), Real(0.0025)},
        {"real without point", InPlist("<real>3</real>"), Real(3.0)},
        {"real leading point", InPlist("<real>.5</real>"), Real(0.5)},
        {"real trailing point", InPlist("<real>2.</real>"), Real(2.0)},
        {"real infinity", InPlist("<real>+infinity</real>"),
         Real(std::numeric_limits<double>::infinity())},
        {"real minus inf", InPlist("<real>-inf</real>"),
         Real(-std::numeric_limits<double>::infinity())},
        {"true", InPlist("<true/>"), Bool(true)},
        {"false", InPlist("<false/>"), Bool(false)},
        {"true open and close", InPlist("<true></true>"), Bool(true)},
        {"false with space", InPlist("<false />"), Bool(false)},
        {"data one pad", InPlist("<data>SGVsbG8=</data>"), Data("Hello")},
        {"data two pads", InPlist("<data>QQ==</data>"), Data("A")},
        {"data no pad", InPlist("<data>SGVsbG8h</data>"), Data("Hello!")},
        {"data binary bytes", InPlist("<data>AP+A</data>"), Data(std::string("\x00\xFF\x80", 3))},
        {"data wrapped lines", InPlist("<data>\n\tSGVs\n\tbG8h\r\n\t</data>"), Data("Hello!")},
        {"data space between pads", InPlist("<data>QQ= =</data>"), Data("A")},
        {"data empty", InPlist("<data></data>"), Data("")},
        {"data self-closed", InPlist("<data/>"), Data("")},
        {"date", InPlist("<date>2001-03-24T10:00:00Z</date>"), Date("2001-03-24T10:00:00Z")},
        {"date leap day", InPlist("<date>2004-02-29T23:59:59Z</date>"),
         Date("2004-02-29T23:59:59Z")},
        {"date leap day of 2000", InPlist("<date>2000-02-29T00:00:00Z</date>"),
         Date("2000-02-29T00:00:00Z")},
        {"date end of year", InPlist("<date>1999-12-31T23:59:59Z</date>"),
         Date("1999-12-31T23:59:59Z")},
        {"empty dict self-closed", InPlist("<dict/>"), Dict({})},
        {"empty dict open and close", InPlist("<dict></dict>"), Dict({})},
        {"dict keeps document order",
         InPlist("<dict><key>b</key><true/><key>a</key><false/></dict>"),
         Dict({{"b", Bool(true)}, {"a", Bool(false)}})},
        {"dict keys differ in case",
         InPlist("<dict><key>A</key><integer>1</integer>"
                 "<key>a</key><integer>2</integer></dict>"),
         Dict({{"A", Int(1)}, {"a", Int(2)}})},
        {"empty key", InPlist("<dict><key/><string>x</string></dict>"), Dict({{"", Str("x")}})},
        {"empty key open and close", InPlist("<dict><key></key><string>x</string></dict>"),
         Dict({{"", Str("x")}})},
        {"key with entity and CDATA",
         InPlist("<dict><key>a&amp;b<![CDATA[<c>]]></key><string/></dict>"),
         Dict({{"a&b<c>", Str("")}})},
        {"empty array self-closed", InPlist("<array/>"), Array({})},
        {"empty array open and close", InPlist("<array></array>"), Array({})},
        {"array of each kind",
         InPlist("<array><string>s</string><integer>1</integer><real>0.5</real><true/>"
                 "<data>QQ==</data><date>2002-01-01T00:00:00Z</date><dict/><array/></array>"),
         Array({Str("s"), Int(1), Real(0.5), Bool(true), Data("A"), Date("2002-01-01T00:00:00Z"),
                Dict({}), Array({})})},
        {"nested containers",
         InPlist("<array><array><dict><key>k</key><array><string>deep</string></array></dict>"
                 "</array></array>"),
         Array({Array({Dict({{"k", Array({Str("deep")})}})})})},
        {"comments and whitespace between elements",
         InPlist("\n<!-- a -->\n<dict>\n\t<!-- b -->\n\t<key>k</key>\n\t<!---->\n\t<array>"
                 "<!-- c --> <integer>1</integer>\n<!-- d --></array>\n<!-- e --></dict>\n"),
         Dict({{"k", Array({Int(1)})}})},
        {"whitespace inside tags", InPlist("<dict ><key >k</key ><integer >1</integer\n></dict\t>"),
         Dict({{"k", Int(1)}})},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseXMLPropertyList(c.document), std::optional<Node>(c.expected));
    }
}

TEST(PropertyListXMLTest, DecodesCharacterReferencesAndCDATA) {
    const GoodCase cases[] = {
        {"predefined entities",
         InPlist("<string>&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;</string>"),
         Str("<a> & \"b\" 'c'")},
        {"decimal references", InPlist("<string>&#65;&#233;&#8364;</string>"),
         Str("A\xC3\xA9\xE2\x82\xAC")},
        {"hexadecimal references, both cases", InPlist("<string>&#x41;&#xe9;&#x20AC;</string>"),
         Str("A\xC3\xA9\xE2\x82\xAC")},
        {"UTF-8 length boundaries",
         InPlist("<string>&#x1;&#x7F;&#x80;&#x7FF;&#x800;&#xFFFF;&#x10000;&#x10FFFF;</string>"),
         Str("\x01\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF")},
        {"around the surrogates", InPlist("<string>&#xD7FF;&#xE000;</string>"),
         Str("\xED\x9F\xBF\xEE\x80\x80")},
        {"leading zeros in reference", InPlist("<string>&#x0000041;&#00065;</string>"), Str("AA")},
        {"reference to carriage return kept", InPlist("<string>a&#13;&#10;b</string>"),
         Str("a\r\nb")},
        {"CDATA taken literally", InPlist("<string><![CDATA[<b>&amp;</b>]]></string>"),
         Str("<b>&amp;</b>")},
        {"CDATA between text", InPlist("<string>a<![CDATA[<]]>b</string>"), Str("a<b")},
        {"empty CDATA", InPlist("<string><![CDATA[]]></string>"), Str("")},
        {"CDATA end split across sections",
         InPlist("<string><![CDATA[c]]]]><![CDATA[>]]></string>"), Str("c]]>")},
        {"CDATA line ends normalised", InPlist("<string><![CDATA[a\r\nb]]></string>"), Str("a\nb")},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseXMLPropertyList(c.document), std::optional<Node>(c.expected));
    }
}

TEST(PropertyListXMLTest, AcceptsDocumentFrames) {
    const GoodCase cases[] = {
        {"bare root", "<plist><string>x</string></plist>", Str("x")},
        {"declaration and DOCTYPE",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
         "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><true/></plist>\n",
         Bool(true)},
        {"comments everywhere outside the root",
         "<?xml version=\"1.0\"?><!-- a --><!DOCTYPE plist SYSTEM \"x.dtd\"><!-- b -->\n"
         "<plist><!-- c --><false/><!-- d --></plist><!-- e -->\n\n",
         Bool(false)},
        {"byte order mark",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><plist><integer>1</integer></plist>", Int(1)},
        {"root attributes",
         "<plist version='1.0' note=\"a&amp;b &#x41; 'q'\" x = \"y\"><dict/></plist>", Dict({})},
        {"root tag spread over lines", "<plist\n\tversion=\"1.0\"\n><array/></plist\n>", Array({})},
        {"DOCTYPE quotes hide brackets",
         "<!DOCTYPE plist PUBLIC \"-//x//>[\" '<y>'><plist><dict/></plist>", Dict({})},
        {"CRLF line ends",
         "<?xml version=\"1.0\"?>\r\n<plist version=\"1.0\">\r\n<dict>\r\n\t<key>k</key>\r\n"
         "\t<string>v</string>\r\n</dict>\r\n</plist>\r\n",
         Dict({{"k", Str("v")}})},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseXMLPropertyList(c.document), std::optional<Node>(c.expected));
    }
}

TEST(PropertyListXMLTest, AcceptsNotANumberAsReal) {
    for (const char* text : {"nan", "NaN", "-nan"}) {
        SCOPED_TRACE(text);
        const std::optional<Node> node =
            ParseXMLPropertyList(InPlist(std::string("<real>") + text + "</real>"));
        ASSERT_TRUE(node.has_value());
        EXPECT_EQ(node->kind(), Node::Kind::Real);
        EXPECT_TRUE(std::isnan(node->real()));
    }
}

struct BadCase {
    const char* name;
    std::string document;
};

TEST(PropertyListXMLTest, RejectsMalformedDocuments) {
    const BadCase cases[] = {
        // Frame of the document.
        {"empty document", ""},
        {"only whitespace", " \n\t"},
        {"only a declaration", "<?xml version=\"1.0\"?>"},
        {"value without root", "<string>x</string>"},
        {"other root element", "<plst><string>x</string></plst>"},
        {"root in upper case", "<PLIST><string>x</string></PLIST>"},
        {"self-closed root", "<plist version=\"1.0\"/>"},
        {"self-closed root followed by a value", "<plist/><true/></plist>"},
        {"root without value", InPlist("")},
        {"root with only a comment", InPlist("<!-- nothing -->")},
        {"root with two values", InPlist("<string>a</string><string>b</string>")},
        {"root end tag missing", "<plist><string>x</string>"},
        {"root end tag misspelt", "<plist><string>x</string></plst>"},
        {"text before root", "x<plist><true/></plist>"},
        {"text after root", InPlist("<true/>") + "x"},
        {"element after root", InPlist("<true/>") + "<true/>"},
        {"second root", InPlist("<true/>") + InPlist("<true/>")},
        {"junk after a trailing comment", InPlist("<true/>") + "<!-- ok --> junk"},
        {"NUL after root", InPlist("<true/>") + std::string(1, '\0')},
        {"declaration after whitespace", " <?xml version=\"1.0\"?>" + InPlist("<true/>")},
        {"declaration unterminated", "<?xml version=\"1.0\"" + InPlist("<true/>")},
        {"declaration twice",
         "<?xml version=\"1.0\"?><?xml version=\"1.0\"?>" + InPlist("<true/>")},
        {"declaration without space", "<?xml?>" + InPlist("<true/>")},
        {"other processing instruction", "<?xml-stylesheet href=\"a\"?>" + InPlist("<true/>")},
        {"processing instruction in root", InPlist("<?pi x?><true/>")},
        {"DOCTYPE with internal subset",
         "<!DOCTYPE plist [<!ENTITY e \"x\">]>" + InPlist("<true/>")},
        {"DOCTYPE with empty internal subset", "<!DOCTYPE plist []>" + InPlist("<true/>")},
        {"DOCTYPE unterminated", "<!DOCTYPE plist " + InPlist("<true/>")},
        {"DOCTYPE quote unterminated", "<!DOCTYPE plist PUBLIC \"-//x" + InPlist("<true/>")},
        {"DOCTYPE without space", "<!DOCTYPEplist>" + InPlist("<true/>")},
        {"DOCTYPE twice", "<!DOCTYPE plist><!DOCTYPE plist>" + InPlist("<true/>")},
        {"DOCTYPE after root", InPlist("<true/>") + "<!DOCTYPE plist>"},
        {"DOCTYPE inside root", InPlist("<!DOCTYPE plist><true/>")},
        // Comments.
        {"unterminated comment before root", "<!-- open" + InPlist("<true/>")},
        {"unterminated comment after root", InPlist("<true/>") + "<!-- open"},
        {"unterminated comment in dict", InPlist("<dict><!-- open </dict>")},
        {"unterminated comment in string", InPlist("<string>a<!-- open</string>")},
        {"double hyphen in comment", "<!-- a -- b -->" + InPlist("<true/>")},
        {"comment ending in three hyphens", "<!-- a --->" + InPlist("<true/>")},
        {"comment closed by one hyphen", "<!--->" + InPlist("<true/>")},
        // Elements.
        {"unknown element", InPlist("<foo/>")},
        {"unknown element with text", InPlist("<foo>1</foo>")},
        {"unknown element in dict", InPlist("<dict><key>a</key><foo>1</foo></dict>")},
        {"unknown element in array", InPlist("<array><foo/></array>")},
        {"element name in upper case", InPlist("<String>x</String>")},
        {"mismatched end tag", InPlist("<string>x</str>")},
        {"end tag of another kind", InPlist("<dict></array>")},
        {"end tag with prefix of name", InPlist("<string>x</strings>")},
        {"stray end tag", InPlist("</string>")},
        {"attribute on a value", InPlist("<string id=\"1\">x</string>")},
        {"attribute on a self-closed value", InPlist("<true id=\"1\"/>")},
        {"space between < and name", InPlist("< string>x</string>")},
        {"space inside />", InPlist("<string/ >")},
        {"child element in string", InPlist("<string>a<b/>c</string>")},
        {"value nested in integer", InPlist("<integer><integer>1</integer></integer>")},
        {"text in true", InPlist("<true>1</true>")},
        {"space in false", InPlist("<false> </false>")},
        {"boolean as words", InPlist("<yes/>")},
        {"text in array", InPlist("<array>x</array>")},
        {"text between array items", InPlist("<array><true/>x<false/></array>")},
        {"text in root", InPlist("x<true/>")},
        {"text after value in root", InPlist("<true/>x")},
        {"CDATA in array", InPlist("<array><![CDATA[x]]></array>")},
        {"CDATA in root", InPlist("<![CDATA[x]]><true/>")},
        {"CDATA unterminated", InPlist("<string><![CDATA[x</string>")},
        {"CDATA end in plain text", InPlist("<string>a]]>b</string>")},
        // Attributes of the root.
        {"attribute without value", "<plist version><true/></plist>"},
        {"attribute unquoted", "<plist version=1.0><true/></plist>"},
        {"attribute quote unterminated", "<plist version=\"1.0><true/></plist>"},
        {"attribute with <", "<plist version=\"<\"><true/></plist>"},
        {"attribute with bad entity", "<plist version=\"&foo;\"><true/></plist>"},
        {"attribute twice", "<plist version=\"1\" version=\"1\"><true/></plist>"},
        {"attributes without space", "<plist version=\"1\"x=\"2\"><true/></plist>"},
        // Dictionaries.
        {"key without value", InPlist("<dict><key>a</key></dict>")},
        {"key without value after a pair",
         InPlist("<dict><key>a</key><true/><key>b</key><!-- c --></dict>")},
        {"value without key", InPlist("<dict><string>x</string></dict>")},
        {"string in place of key", InPlist("<dict><string>a</string><true/></dict>")},
        {"two keys in a row", InPlist("<dict><key>a</key><key>b</key><true/></dict>")},
        {"two values for a key", InPlist("<dict><key>a</key><true/><false/></dict>")},
        {"duplicate key", InPlist("<dict><key>a</key><true/><key>a</key><false/></dict>")},
        {"duplicate key by entity",
         InPlist("<dict><key>&amp;</key><true/><key><![CDATA[&]]></key><false/></dict>")},
        {"duplicate empty key", InPlist("<dict><key/><true/><key></key><false/></dict>")},
        {"element in key", InPlist("<dict><key><string>a</string></key><true/></dict>")},
        {"key as the root value", InPlist("<key>a</key>")},
        {"key in array", InPlist("<array><key>a</key></array>")},
        {"text in dict", InPlist("<dict>x<key>a</key><true/></dict>")},
        {"dict unterminated", InPlist("<dict><key>a</key><true/>")},
        // Integers.
        {"integer empty", InPlist("<integer></integer>")},
        {"integer self-closed", InPlist("<integer/>")},
        {"integer leading space", InPlist("<integer> 1</integer>")},
        {"integer trailing space", InPlist("<integer>1 </integer>")},
        {"integer with point", InPlist("<integer>1.0</integer>")},
        {"integer with exponent", InPlist("<integer>1e3</integer>")},
        {"integer hexadecimal", InPlist("<integer>0x10</integer>")},
        {"integer sign only", InPlist("<integer>-</integer>")},
        {"integer two signs", InPlist("<integer>+-1</integer>")},
        {"integer double minus", InPlist("<integer>--1</integer>")},
        {"integer above range", InPlist("<integer>9223372036854775808</integer>")},
        {"integer below range", InPlist("<integer>-9223372036854775809</integer>")},
        {"integer far above range", InPlist("<integer>18446744073709551616</integer>")},
        {"integer with letters", InPlist("<integer>12ab</integer>")},
        // Reals.
        {"real empty", InPlist("<real/>")},
        {"real trailing space", InPlist("<real>1.5 </real>")},
        {"real leading space", InPlist("<real> 1.5</real>")},
        {"real word", InPlist("<real>abc</real>")},
        {"real dangling exponent", InPlist("<real>1e</real>")},
        {"real hexadecimal", InPlist("<real>0x1p3</real>")},
        {"real decimal comma", InPlist("<real>1,5</real>")},
        {"real two signs", InPlist("<real>+-1</real>")},
        {"real double plus", InPlist("<real>++1</real>")},
        {"real sign only", InPlist("<real>+</real>")},
        {"real beyond double", InPlist("<real>1e400</real>")},
        {"real two points", InPlist("<real>1.2.3</real>")},
        // Data.
        {"data short padding", InPlist("<data>QQ=</data>")},
        {"data missing padding", InPlist("<data>QQ</data>")},
        {"data too much padding", InPlist("<data>QQ===</data>")},
        {"data lone symbol", InPlist("<data>Q</data>")},
        {"data one symbol with three pads", InPlist("<data>A===</data>")},
        {"data only padding", InPlist("<data>====</data>")},
        {"data padding first", InPlist("<data>=QQ=</data>")},
        {"data symbol after padding", InPlist("<data>QQ=A</data>")},
        {"data groups after padding", InPlist("<data>QQ==QQ==</data>")},
        {"data stray bits", InPlist("<data>QR==</data>")},
        {"data stray bits with one pad", InPlist("<data>QUJ=</data>")},
        {"data bad symbol", InPlist("<data>Q!==</data>")},
        {"data URL alphabet", InPlist("<data>-_-_</data>")},
        // Dates.
        {"date empty", InPlist("<date/>")},
        {"date without zone", InPlist("<date>2001-03-24T10:00:00</date>")},
        {"date with offset", InPlist("<date>2001-03-24T10:00:00+01:00</date>")},
        {"date with fraction", InPlist("<date>2001-03-24T10:00:00.5Z</date>")},
        {"date in lower case", InPlist("<date>2001-03-24t10:00:00z</date>")},
        {"date without time", InPlist("<date>2001-03-24</date>")},
        {"date with space", InPlist("<date>2001-03-24 10:00:00Z</date>")},
        {"date short year", InPlist("<date>01-03-24T10:00:00Z</date>")},
        {"date month 0", InPlist("<date>2001-00-24T10:00:00Z</date>")},
        {"date month 13", InPlist("<date>2001-13-24T10:00:00Z</date>")},
        {"date day 0", InPlist("<date>2001-03-00T10:00:00Z</date>")},
        {"date 31 April", InPlist("<date>2001-04-31T10:00:00Z</date>")},
        {"date 30 February", InPlist("<date>2004-02-30T10:00:00Z</date>")},
        {"date 29 February, common year", InPlist("<date>2003-02-29T10:00:00Z</date>")},
        {"date 29 February 1900", InPlist("<date>1900-02-29T10:00:00Z</date>")},
        {"date hour 24", InPlist("<date>2001-03-24T24:00:00Z</date>")},
        {"date minute 60", InPlist("<date>2001-03-24T10:60:00Z</date>")},
        {"date leap second", InPlist("<date>2001-03-24T10:00:60Z</date>")},
        {"date sign in field", InPlist("<date>2001-+3-24T10:00:00Z</date>")},
        // Character references.
        {"unknown entity", InPlist("<string>&nbsp;</string>")},
        {"entity in upper case", InPlist("<string>&AMP;</string>")},
        {"entity without semicolon", InPlist("<string>&amp</string>")},
        {"bare ampersand", InPlist("<string>a & b</string>")},
        {"ampersand at end of text", InPlist("<string>a&</string>")},
        {"empty decimal reference", InPlist("<string>&#;</string>")},
        {"empty hexadecimal reference", InPlist("<string>&#x;</string>")},
        {"reference to NUL", InPlist("<string>&#0;</string>")},
        {"hexadecimal reference to NUL", InPlist("<string>&#x0;</string>")},
        {"reference to first surrogate", InPlist("<string>&#xD800;</string>")},
        {"reference to last surrogate", InPlist("<string>&#57343;</string>")},
        {"reference past Unicode", InPlist("<string>&#x110000;</string>")},
        {"reference that would wrap", InPlist("<string>&#x100000041;</string>")},
        {"long decimal reference", InPlist("<string>&#99999999999999999999999;</string>")},
        {"upper-case X", InPlist("<string>&#X41;</string>")},
        {"bad hexadecimal digit", InPlist("<string>&#x4G;</string>")},
        {"letter in decimal reference", InPlist("<string>&#6a;</string>")},
        {"reference unterminated", InPlist("<string>&#65</string>")},
        {"bad entity in key", InPlist("<dict><key>&bad;</key><true/></dict>")},
        {"bad entity in integer", InPlist("<integer>&#0;</integer>")},
        // Bytes that are not UTF-8.
        {"NUL in text", InPlist(std::string("<string>a\0b</string>", 20))},
        {"Latin-1 byte", InPlist("<string>Caf\xE9</string>")},
        {"stray continuation byte", InPlist("<string>\x80</string>")},
        {"truncated sequence", InPlist("<string>\xC3</string>")},
        {"overlong slash", InPlist("<string>\xC0\xAF</string>")},
        {"overlong three bytes", InPlist("<string>\xE0\x80\xAF</string>")},
        {"overlong four bytes", InPlist("<string>\xF0\x8F\xBF\xBF</string>")},
        {"encoded surrogate", InPlist("<string>\xED\xA0\x80</string>")},
        {"past Unicode", InPlist("<string>\xF4\x90\x80\x80</string>")},
        {"five-byte lead", InPlist("<string>\xF8\x88\x80\x80\x80</string>")},
        {"sequence cut by end", InPlist("<true/>") + "\xE2\x80"},
        {"bad byte in comment", "<!-- \xFF -->" + InPlist("<true/>")},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseXMLPropertyList(c.document), std::nullopt);
    }
}

std::string NestedArrays(int depth) {
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<array>";
    for (int i = 0; i < depth; ++i) body += "</array>";
    return InPlist(body);
}

std::string NestedDicts(int depth) {
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<dict><key>k</key>";
    body += "<true/>";
    for (int i = 0; i < depth; ++i) body += "</dict>";
    return InPlist(body);
}

// Repeats are told apart by a table, not by comparing each name with every earlier one: a tag of
// many attributes and a dictionary of many keys read in time linear in the text (or are refused
// for their one repeat, however far apart). Compared pairwise, the native leg's sizes would take
// many minutes, which the suite's time-out catches; the slow legs read an eighth of them.
TEST(PropertyListXMLTest, ManyAttributesAndKeysAreToldApartInLinearTime) {
    const int count = testing_support::Rounds(8) * 75000;
    std::string attributes, keys;
    for (int i = 0; i < count; ++i) {
        attributes += " a" + std::to_string(i) + "=''";
        keys += "<key>k" + std::to_string(i) + "</key><true/>";
    }
    struct Case {
        const char* name;
        std::string document;
        bool read;
    };
    const Case cases[] = {
        {"attributes", "<plist" + attributes + "><true/></plist>", true},
        {"attributes, the first again at the end", "<plist" + attributes + " a0=''><true/></plist>", false},
        {"keys", InPlist("<dict>" + keys + "</dict>"), true},
        {"keys, the first again at the end", InPlist("<dict>" + keys + "<key>k0</key><false/></dict>"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Node> read = ParseXMLPropertyList(c.document);
        ASSERT_EQ(read.has_value(), c.read);
        if (read && read->kind() == Node::Kind::Dict) {
            EXPECT_EQ(read->entries().size(), size_t(count));
        }
    }
}

TEST(PropertyListXMLTest, LimitsNestingTo256Containers) {
    Node arrays = Array({});
    for (int i = 1; i < 256; ++i) arrays = Array({arrays});
    EXPECT_EQ(ParseXMLPropertyList(NestedArrays(256)), std::optional<Node>(arrays));
    EXPECT_EQ(ParseXMLPropertyList(NestedArrays(257)), std::nullopt);

    EXPECT_TRUE(ParseXMLPropertyList(NestedDicts(256)).has_value());
    EXPECT_EQ(ParseXMLPropertyList(NestedDicts(257)), std::nullopt);

    // Deep enough to overflow the stack if the guard were missing.
    EXPECT_EQ(ParseXMLPropertyList(NestedArrays(200000)), std::nullopt);
    EXPECT_EQ(ParseXMLPropertyList(NestedDicts(200000)), std::nullopt);
}

TEST(PropertyListXMLTest, RejectsEveryTruncation) {
    std::vector<std::string> documents = {
        kPreferences,
        "<?xml version=\"1.0\"?><!-- c --><!DOCTYPE plist SYSTEM 'x'>"
        "<plist version=\"1.0\"><dict><key>a&amp;b</key><string>&#x20AC;<![CDATA[<x>]]></string>"
        "<key>d</key><data>SGVs bG8=</data><key>t</key><date>2004-02-29T23:59:59Z</date>"
        "<key>r</key><real>-1.5e3</real><key>e</key><array/><key>b</key><true/></dict></plist>"};
    for (const std::string& document : documents) {
        ASSERT_TRUE(ParseXMLPropertyList(document).has_value());
        for (size_t length = 0; length < RootEnd(document); ++length) {
            SCOPED_TRACE(testing::Message()
                         << "prefix of " << length << " bytes: " << document.substr(0, length));
            ASSERT_EQ(ParseXMLPropertyList(document.substr(0, length)), std::nullopt);
        }
    }
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// What a prefix read gives, as one value to compare.
struct Prefix {
    std::vector<Node> items;
    bool whole = false;
    size_t stopLine = 0;
    bool operator==(const Prefix& o) const {
        return items == o.items && whole == o.whole && stopLine == o.stopLine;
    }
};
void PrintTo(const Prefix& prefix, std::ostream* os) {
    *os << (prefix.whole ? "whole " : "stops at line ") << prefix.stopLine << ": ";
    PrintTo(Array(prefix.items), os);
}
std::optional<Prefix> ReadPrefix(std::string_view document) {
    auto read = ParseXMLPropertyListArrayPrefix(document);
    if (!read) return std::nullopt;
    return Prefix{read->items, read->whole, read->stopLine};
}

TEST(PropertyListXMLTest, ReadsAnArrayAsFarAsItIsWhole) {
    const std::string head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<array>\n";
    const std::string first = "\t<dict>\n\t\t<key>a</key>\n\t\t<integer>1</integer>\n\t</dict>\n";
    const std::string second = "\t<string>two</string>\n";
    const std::string tail = "</array>\n</plist>\n";
    const Node one = Dict({{"a", Int(1)}});
    struct Row {
        const char* name;
        std::string document;
        std::optional<Prefix> expected;
    };
    const Row rows[] = {
        {"whole", head + first + second + tail, Prefix{{one, Str("two")}, true, 0}},
        {"an empty root array", "<plist><array/></plist>", Prefix{{}, true, 0}},
        {"cut after the first item", head + first, Prefix{{one}, false, 8}},
        {"cut within the second item", head + first + "\t<string>tw", Prefix{{one}, false, 8}},
        {"cut before the end of the plist", head + first + second + "</array>\n",
         Prefix{{one, Str("two")}, false, 10}},
        {"the first item broken: nothing",
         head + "\t<dict>\n\t\t<key>a</key>\n\t</dict>\n" + second + tail, Prefix{{}, false, 6}},
        {"a duplicate key in the second item",
         head + first + "\t<dict><key>k</key><true/>\n<key>k</key><true/></dict>\n" + tail,
         Prefix{{one}, false, 9}},
        {"a byte that is not UTF-8 in the second item",
         head + first + "\t<string>t\xFFo</string>\n" + tail, Prefix{{one}, false, 8}},
        {"a NUL byte after the root", head + first + tail + std::string(1, '\0'),
         Prefix{{one}, false, 10}},
        {"text after the root", head + first + tail + "x", Prefix{{one}, false, 10}},
        {"an item nested too deep",
         head + first + Repeated("<array>", 300) + Repeated("</array>", 300) + "\n" + tail,
         Prefix{{one}, false, 8}},
        {"a dictionary at the root", "<plist><dict/></plist>", std::nullopt},
        {"a string at the root", "<plist><string>x</string></plist>", std::nullopt},
        {"no plist", "<array><string>x</string></array>", std::nullopt},
        {"cut within the declaration", "<?xml version=", std::nullopt},
        {"cut before the root array", "<plist version=\"1.0\">\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadPrefix(row.document), row.expected);
    }
}

TEST(PropertyListXMLTest, EveryCutOfAnArrayKeepsTheItemsBeforeIt) {
    const std::string document =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<array>\n"
        "<dict><key>a&amp;b</key><string>&#x20AC;<![CDATA[<x>]]></string></dict>\n"
        "<data>SGVs "
        "bG8=</data>\n<date>2004-02-29T23:59:59Z</date>\n<array><real>-1.5e3</real></array>\n"
        "<!-- c --><true/>\n</array>\n</plist>\n";
    const std::optional<Node> whole = ParseXMLPropertyList(document);
    ASSERT_TRUE(whole.has_value());
    size_t before = 0;
    for (size_t length = 0; length <= document.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "prefix of " << length << " bytes");
        const std::string cut = document.substr(0, length);
        auto read = ParseXMLPropertyListArrayPrefix(cut);
        if (!read) {
            ASSERT_EQ(before, 0u);
            continue;
        }
        // Whole exactly where the strict parser accepts the text, and then with the same items.
        ASSERT_EQ(read->whole, ParseXMLPropertyList(cut).has_value());
        ASSERT_EQ(read->stopLine == 0, read->whole);
        ASSERT_GE(read->items.size(), before);
        ASSERT_LE(read->items.size(), whole->items().size());
        for (size_t i = 0; i < read->items.size(); ++i) ASSERT_EQ(read->items[i], whole->items()[i]);
        before = read->items.size();
    }
    EXPECT_EQ(before, whole->items().size());
    // Damage anywhere: in bounds (under the sanitizers), never an exception.
    for (size_t at = 0; at < document.size(); ++at) {
        for (char replacement : {'<', '>', '/', '\0', '\xFF'}) {
            std::string damaged = document;
            damaged[at] = replacement;
            (void)ParseXMLPropertyListArrayPrefix(damaged);
        }
    }
}

TEST(PropertyListXMLTest, SurvivesEverySingleByteCorruption) {
    // Each byte of the fixture replaced in turn by markup, a NUL or a byte that
    // is not UTF-8; the result may be a value or nullopt, but the parse must
    // stay in bounds (checked by the sanitizers) and never throw.
    const char replacements[] = {'<', '>', '&', '/', '"', '=', '\0', '\xFF', ' '};
    for (size_t at = 0; at < kPreferences.size(); ++at) {
        for (char replacement : replacements) {
            std::string document = kPreferences;
            document[at] = replacement;
            (void)ParseXMLPropertyList(document);
            (void)ParseXMLPropertyListArrayPrefix(document);
        }
    }
}

}  // namespace
}  // namespace macos::plist
