// Tests of the declaration, constant and call-expression parsers. The declaration table holds
// every method text that the SystemInformationTQX module registers, in its table order.
#include "host/Declaration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace host {

// Readable failure messages for whole-value comparisons.
void PrintTo(Type type, std::ostream* os) { *os << TypeName(type); }
// These printers stand in namespace host, beside the types they print, because gtest finds PrintTo
// by argument-dependent lookup. In the unnamed namespace below they would not be found.
void PrintTo(const Parameter& p, std::ostream* os) {
    *os << p.name << " as " << TypeName(p.type);
    // The default is printed as the stored source text, so a string default appears with its
    // quotes and a missing default prints nothing.
    if (p.defaultValue) *os << " = " << *p.defaultValue;
}
// Writes the declaration back in roughly the syntax it was parsed from, but with parentheses even
// when there are no parameters, and with the type names as TypeName spells them.
void PrintTo(const Declaration& d, std::ostream* os) {
    *os << d.name << "(";
    for (size_t i = 0; i < d.parameters.size(); ++i) {
        if (i > 0) *os << ", ";
        PrintTo(d.parameters[i], os);
    }
    *os << ") as " << TypeName(d.result);
}
void PrintTo(const ConstantDeclaration& c, std::ostream* os) { *os << c.name << " = " << c.value; }
// The arguments go through gtest's own printer, which shows them as a list of values, not as the
// call was typed.
void PrintTo(const CallExpr& c, std::ostream* os) {
    *os << c.name << "(" << ::testing::PrintToString(c.args) << ")";
}

namespace {

// Short names for the types, to keep the rows of the tables below readable.
constexpr Type kBoolean = Type::Boolean;
constexpr Type kInteger = Type::Integer;
constexpr Type kInt64 = Type::Int64;
constexpr Type kDouble = Type::Double;
constexpr Type kString = Type::String;

// A text and the complete result expected for it. The field is optional because the parser's
// result is, so a row can be compared with it directly.
struct DeclarationRow {
    const char* text;
    std::optional<Declaration> expected;
};

// Shared by the tables of accepted texts. The trace puts the text of the row into a failure
// message, which otherwise would name just this one line for every table.
void ExpectDeclarations(const std::vector<DeclarationRow>& rows) {
    for (const DeclarationRow& row : rows) {
        SCOPED_TRACE(row.text);
        // Compares name, parameters, defaults and result type at once, so a parser that gets a
        // single part wrong fails the row.
        EXPECT_EQ(ParseDeclaration(row.text), row.expected);
    }
}

// The parser sees one text at a time, so WinProductKey may occur twice, once without parameters
// and once with three. The table mixes "boolean" with "Boolean" and "integer" with "Integer", and
// both spellings must give the same type. A method added to the module needs a row here to be
// covered.
TEST(DeclarationTest, ParsesEveryMethodOfTheModule) {
    const Parameter path{"path", kString, std::nullopt};
    const Parameter name{"name", kString, std::nullopt};
    // A default is held as text, so the expected value is the string "52" and not a number.
    const Parameter keyStartIndex{"keyStartIndex", kInteger, "52"};
    const Parameter mode{"mode", kInteger, "0"};
    ExpectDeclarations({
        {"BusSpeed as double", Declaration{"BusSpeed", {}, kDouble}},
        {"CPUSpeed as double", Declaration{"CPUSpeed", {}, kDouble}},
        {"WindowsAero as boolean", Declaration{"WindowsAero", {}, kBoolean}},
        {"isLeopard as boolean", Declaration{"isLeopard", {}, kBoolean}},
        {"isSnowLeopard as boolean", Declaration{"isSnowLeopard", {}, kBoolean}},
        {"isLion as boolean", Declaration{"isLion", {}, kBoolean}},
        {"isMountainLion as boolean", Declaration{"isMountainLion", {}, kBoolean}},
        {"isMavericks as boolean", Declaration{"isMavericks", {}, kBoolean}},
        {"isSyrah as boolean", Declaration{"isSyrah", {}, kBoolean}},
        {"Is64bitWindows as boolean", Declaration{"Is64bitWindows", {}, kBoolean}},
        {"PhysicalRAM as double", Declaration{"PhysicalRAM", {}, kDouble}},
        {"AvailableRAM as double", Declaration{"AvailableRAM", {}, kDouble}},
        {"LogicalRAM as double", Declaration{"LogicalRAM", {}, kDouble}},
        {"ShortUsername as string", Declaration{"ShortUsername", {}, kString}},
        {"UserName as string", Declaration{"UserName", {}, kString}},
        {"ComputerName as string", Declaration{"ComputerName", {}, kString}},
        {"HostName as string", Declaration{"HostName", {}, kString}},
        {"DomainName as string", Declaration{"DomainName", {}, kString}},
        {"OSVersionString as string", Declaration{"OSVersionString", {}, kString}},
        {"OSName as string", Declaration{"OSName", {}, kString}},
        {"MacMajorVersion as integer", Declaration{"MacMajorVersion", {}, kInteger}},
        {"MacMinorVersion as integer", Declaration{"MacMinorVersion", {}, kInteger}},
        {"MacBugFixVersion as integer", Declaration{"MacBugFixVersion", {}, kInteger}},
        {"WinMajorVersion as integer", Declaration{"WinMajorVersion", {}, kInteger}},
        {"WinMinorVersion as integer", Declaration{"WinMinorVersion", {}, kInteger}},
        {"WinBuildNumber as integer", Declaration{"WinBuildNumber", {}, kInteger}},
        {"WinPlatformId as integer", Declaration{"WinPlatformId", {}, kInteger}},
        {"WinServicePackMajor as integer", Declaration{"WinServicePackMajor", {}, kInteger}},
        {"WinServicePackMinor as integer", Declaration{"WinServicePackMinor", {}, kInteger}},
        {"WinSuiteMask as integer", Declaration{"WinSuiteMask", {}, kInteger}},
        {"WinProductType as integer", Declaration{"WinProductType", {}, kInteger}},
        {"WinCSDVersion as string", Declaration{"WinCSDVersion", {}, kString}},
        {"WinProductKey as string", Declaration{"WinProductKey", {}, kString}},
        {"WinProductKey(path as string, name as string, keyStartIndex as integer = 52) as string",
         Declaration{"WinProductKey", {path, name, keyStartIndex}, kString}},
        {"MacSerialNumber as string", Declaration{"MacSerialNumber", {}, kString}},
        {"MacModel as string", Declaration{"MacModel", {}, kString}},
        {"MacUUID as string", Declaration{"MacUUID", {}, kString}},
        {"SystemFont as string", Declaration{"SystemFont", {}, kString}},
        {"MacVRAMSize as Int64", Declaration{"MacVRAMSize", {}, kInt64}},
        {"MacHasHardwareAcceleratedCoreImage as boolean",
         Declaration{"MacHasHardwareAcceleratedCoreImage", {}, kBoolean}},
        {"MACAddress as string", Declaration{"MACAddress", {}, kString}},
        {"MACAddressString as string", Declaration{"MACAddressString", {}, kString}},
        {"ProcessorCount(mode as integer = 0) as integer",
         Declaration{"ProcessorCount", {mode}, kInteger}},
        {"isWindows2000 as Boolean", Declaration{"isWindows2000", {}, kBoolean}},
        {"isWindowsXP as Boolean", Declaration{"isWindowsXP", {}, kBoolean}},
        {"isWindowsVista as Boolean", Declaration{"isWindowsVista", {}, kBoolean}},
        {"isWindows7 as Boolean", Declaration{"isWindows7", {}, kBoolean}},
        {"isWindows8 as Boolean", Declaration{"isWindows8", {}, kBoolean}},
        {"isMacOSX as Boolean", Declaration{"isMacOSX", {}, kBoolean}},
        {"CPUBrandString as string", Declaration{"CPUBrandString", {}, kString}},
        {"HardDiscSerial as string", Declaration{"HardDiscSerial", {}, kString}},
        {"MachineID as string", Declaration{"MachineID", {}, kString}},
        {"_GetCPUName as string", Declaration{"_GetCPUName", {}, kString}},
        {"_CurrentProcessorSpeed as Integer", Declaration{"_CurrentProcessorSpeed", {}, kInteger}},
        {"_MaximumProcessorSpeed as Integer", Declaration{"_MaximumProcessorSpeed", {}, kInteger}},
        {"_MinimumProcessorSpeed as Integer", Declaration{"_MinimumProcessorSpeed", {}, kInteger}},
        {"_CPUSpeedHz as double", Declaration{"_CPUSpeedHz", {}, kDouble}},
        {"_BusSpeed as Integer", Declaration{"_BusSpeed", {}, kInteger}},
        {"_CPUCount as Integer", Declaration{"_CPUCount", {}, kInteger}},
    });
}

// Spaces and tabs may surround the parts, and a closing parenthesis may touch the "as" that
// follows it. Empty parentheses, with or without a space inside, give the same result as no
// parentheses: an empty parameter list.
TEST(DeclarationTest, ParsesTheGlobalMethodWithSpacesInsideParentheses) {
    ExpectDeclarations({
        {"LenB( s as string ) as integer",
         Declaration{"LenB", {{"s", kString, std::nullopt}}, kInteger}},
        {"\tLenB (s\tas string)as integer  ",
         Declaration{"LenB", {{"s", kString, std::nullopt}}, kInteger}},
        {"f() as Int64", Declaration{"f", {}, kInt64}},
        {"f( ) as Int64", Declaration{"f", {}, kInt64}},
    });
}

// Case is ignored for the keyword "as" and for type names, in the parameter list as well as in the
// result. Method and parameter names keep the case they were written in.
TEST(DeclarationTest, TypesAndAsIgnoreCase) {
    ExpectDeclarations({
        {"f as BOOLEAN", Declaration{"f", {}, kBoolean}},
        {"f as iNTEGER", Declaration{"f", {}, kInteger}},
        {"f as int64", Declaration{"f", {}, kInt64}},
        {"f as INT64", Declaration{"f", {}, kInt64}},
        {"f as Double", Declaration{"f", {}, kDouble}},
        {"f as String", Declaration{"f", {}, kString}},
        {"f(a AS Integer) As STRING", Declaration{"f", {{"a", kInteger, std::nullopt}}, kString}},
    });
}

// The parser checks that a default suits the type of its parameter but stores it as it was
// written: "+7" keeps its sign, "007" its zeros and "True" its capital.
TEST(DeclarationTest, KeepsDefaultsAsWritten) {
    // The integer rows sit on the limits of 32 and 64 bits, whose neighbours one step further out
    // are in the table of refused texts. A double may be given without a point or without a
    // leading zero. Inside quotes a comma or a parenthesis does not end the parameter, and two
    // quotes in a row stand for one quote, but the stored text keeps both, as well as the outer
    // quotes.
    ExpectDeclarations({
        {"f(a as integer = -1) as integer", Declaration{"f", {{"a", kInteger, "-1"}}, kInteger}},
        {"f(a as integer=+7) as integer", Declaration{"f", {{"a", kInteger, "+7"}}, kInteger}},
        {"f(a as integer = 007) as integer", Declaration{"f", {{"a", kInteger, "007"}}, kInteger}},
        {"f(a as integer = 2147483647) as integer",
         Declaration{"f", {{"a", kInteger, "2147483647"}}, kInteger}},
        {"f(a as integer = -2147483648) as integer",
         Declaration{"f", {{"a", kInteger, "-2147483648"}}, kInteger}},
        {"f(a as Int64 = -9223372036854775808) as integer",
         Declaration{"f", {{"a", kInt64, "-9223372036854775808"}}, kInteger}},
        {"f(a as Int64 = 9223372036854775807) as integer",
         Declaration{"f", {{"a", kInt64, "9223372036854775807"}}, kInteger}},
        {"f(d as double = 1.5) as double", Declaration{"f", {{"d", kDouble, "1.5"}}, kDouble}},
        {"f(d as double = -2.5e-3) as double",
         Declaration{"f", {{"d", kDouble, "-2.5e-3"}}, kDouble}},
        {"f(d as double = 3) as double", Declaration{"f", {{"d", kDouble, "3"}}, kDouble}},
        {"f(d as double = .5) as double", Declaration{"f", {{"d", kDouble, ".5"}}, kDouble}},
        {"f(b as boolean = True) as boolean",
         Declaration{"f", {{"b", kBoolean, "True"}}, kBoolean}},
        {"f(b as boolean = false) as boolean",
         Declaration{"f", {{"b", kBoolean, "false"}}, kBoolean}},
        {"f(s as string = \"a, b)\") as string",
         Declaration{"f", {{"s", kString, "\"a, b)\""}}, kString}},
        {"f(s as string = \"say \"\"hi\"\"\") as string",
         Declaration{"f", {{"s", kString, "\"say \"\"hi\"\"\""}}, kString}},
        {"f(s as string = \"\") as string", Declaration{"f", {{"s", kString, "\"\""}}, kString}},
        {"f(a as integer, b as integer = 2) as integer",
         Declaration{"f", {{"a", kInteger, std::nullopt}, {"b", kInteger, "2"}}, kInteger}},
    });
}

// A text is refused as a whole: trailing characters after a valid declaration, such as "x", ";" or
// a second "as double", are enough to give no result.
TEST(DeclarationTest, RejectsMalformedDeclarations) {
    // Some rows differ from an accepted text in a single point. 2147483648 and -2147483649 are one
    // past the integer limits. "- 1" separates the sign from its digits. "a" and "A" clash because
    // parameter names are compared without case. "BusSpeedas double" has no separate "as", and
    // "doubles" shows that a type name must match as a whole word. A tab counts as space between
    // words, but the newline in the last row does not.
    const char* const texts[] = {
        "",
        "   ",
        "BusSpeed",
        "BusSpeed double",
        "BusSpeed as",
        "BusSpeed as float",
        "BusSpeed as variant",
        "BusSpeed as doubles",
        "BusSpeedas double",
        "as double",
        "1BusSpeed as double",
        "Bus-Speed as double",
        "System.BusSpeed as double",
        "BusSpeed as double x",
        "BusSpeed as double;",
        "BusSpeed as double as double",
        "f( as integer",
        "f(a as integer as integer",
        "f a as integer) as integer",
        "f(a as integer)) as integer",
        "f((a as integer)) as integer",
        "f(a integer) as integer",
        "f(a as) as integer",
        "f(a) as integer",
        "f(a as integer,) as integer",
        "f(, a as integer) as integer",
        "f(a as integer b as integer) as integer",
        "f(a as integer, A as string) as integer",
        "f(ByRef a as integer) as integer",
        "f(a as integer = ) as integer",
        "f(a as integer = 1.5) as integer",
        "f(a as integer = \"1\") as integer",
        "f(a as integer = 2147483648) as integer",
        "f(a as integer = -2147483649) as integer",
        "f(a as integer = - 1) as integer",
        "f(a as Int64 = 9223372036854775808) as integer",
        "f(d as double = 1e) as double",
        "f(d as double = .) as double",
        "f(b as boolean = 1) as boolean",
        "f(b as boolean = yes) as boolean",
        "f(s as string = abc) as string",
        "f(s as string = \"open) as string",
        "f(a as integer = 1 2) as integer",
        "f() as",
        "f()",
        "BusSpeed\nas double",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Failure is the empty optional, so no partly filled declaration reaches the caller.
        EXPECT_EQ(ParseDeclaration(text), std::nullopt);
    }
}

// Checks the names in both directions: from type to text, and from that text back to the type
// through the parser. A name changed on one side alone fails here.
TEST(DeclarationTest, NamesEveryType) {
    // The spelling is exact, with "Int64" capitalised, although the parser would accept other
    // cases. A new type needs its own row, since nothing here walks through the enumeration.
    const std::pair<Type, std::string> rows[] = {
        {kBoolean, "boolean"}, {kInteger, "integer"}, {kInt64, "Int64"},
        {kDouble, "double"},   {kString, "string"},
    };
    for (const auto& [type, name] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TypeName(type), name);
        // The name parses back to the same type.
        EXPECT_EQ(ParseDeclaration("f as " + name), (Declaration{"f", {}, type}));
    }
}

// A constant is a name, "=" and one literal. No type is given, so the form of the literal alone
// decides whether it is accepted, and the result keeps it as text.
TEST(ConstantTest, ParsesConstants) {
    struct Row {
        const char* text;
        std::optional<ConstantDeclaration> expected;
    };
    // Spaces around the name and the value are dropped: "  k=-5  " gives "k" and "-5". The first
    // "=" separates them, so an "=" inside a quoted string belongs to the value, while "k == 0"
    // fails because "= 0" is not a literal. An unquoted word such as abc is refused, but TRUE
    // passes as a boolean in any case and is stored as written.
    const Row rows[] = {
        {"kProcessorCountDefault = 0", ConstantDeclaration{"kProcessorCountDefault", "0"}},
        {"kProcessorCountLogical = 1", ConstantDeclaration{"kProcessorCountLogical", "1"}},
        {"kProcessorCountPhysical = 2", ConstantDeclaration{"kProcessorCountPhysical", "2"}},
        {"  k=-5  ", ConstantDeclaration{"k", "-5"}},
        {"k = 2.5e3", ConstantDeclaration{"k", "2.5e3"}},
        {"k = \"a = \"\"b\"\"\"", ConstantDeclaration{"k", "\"a = \"\"b\"\"\""}},
        {"k = TRUE", ConstantDeclaration{"k", "TRUE"}},
        {"", std::nullopt},
        {"k", std::nullopt},
        {"k =", std::nullopt},
        {"= 0", std::nullopt},
        {"k 0", std::nullopt},
        {"k == 0", std::nullopt},
        {"k = 0 0", std::nullopt},
        {"k = 0;", std::nullopt},
        {"k = abc", std::nullopt},
        {"k = \"open", std::nullopt},
        {"1k = 0", std::nullopt},
        {"k as integer = 0", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseConstant(row.text), row.expected);
    }
}

TEST(CallTest, ParsesCallExpressions) {
    using Args = std::vector<host::CallArgument>;
    struct Row {
        const char* text;
        CallExpr expected;
    };
    const Row rows[] = {
        {"PhysicalRAM", {"PhysicalRAM", Args{}}},
        {"  PhysicalRAM\t", {"PhysicalRAM", Args{}}},
        {"f()", {"f", Args{}}},
        {"f ( )", {"f", Args{}}},
        {"ProcessorCount(2)", {"ProcessorCount", Args{int64_t{2}}}},
        {"ProcessorCount( -1 )", {"ProcessorCount", Args{int64_t{-1}}}},
        {"ProcessorCount(+3)", {"ProcessorCount", Args{int64_t{3}}}},
        {"ProcessorCount(007)", {"ProcessorCount", Args{int64_t{7}}}},
        {"ProcessorCount(-0)", {"ProcessorCount", Args{int64_t{0}}}},
        {"WinProductKey(\"a\", \"b\", 7)",
         {"WinProductKey", Args{std::string("a"), std::string("b"), int64_t{7}}}},
        {"f(\"\")", {"f", Args{std::string()}}},
        {"f(\"a, b)\")", {"f", Args{std::string("a, b)")}}},
        {"f(\"say \\\"hi\\\" \\\\ bye\")", {"f", Args{std::string("say \"hi\" \\ bye")}}},
        {"f(\"caf\xC3\xA9\")", {"f", Args{std::string("caf\xC3\xA9")}}},
        {"f(9223372036854775807)", {"f", Args{std::numeric_limits<int64_t>::max()}}},
        {"f(-9223372036854775808)", {"f", Args{std::numeric_limits<int64_t>::min()}}},
        {"_f1(1,2 ,3)", {"_f1", Args{int64_t{1}, int64_t{2}, int64_t{3}}}},
        // A name is a constant's, looked up by the caller; the parser keeps it as written.
        {"f(abc)", {"f", Args{host::ConstantName{"abc"}}}},
        {"f(true)", {"f", Args{host::ConstantName{"true"}}}},
        {"ProcessorCount( kProcessorCountPhysical )",
         {"ProcessorCount", Args{host::ConstantName{"kProcessorCountPhysical"}}}},
        {"f(k_1, \"a\", 2)", {"f", Args{host::ConstantName{"k_1"}, std::string("a"), int64_t{2}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseCall(row.text), row.expected);
    }
}

TEST(CallTest, RejectsMalformedCallExpressions) {
    const char* const texts[] = {
        "",
        "  ",
        "1f",
        "f-g",
        "System.PhysicalRAM",
        "f(",
        "f)",
        "f(1",
        "f(1))",
        "f()()",
        "f() x",
        "f x",
        "f(,)",
        "f(1,)",
        "f(,1)",
        "f(1 2)",
        "f(1;2)",
        "f(- 1)",
        "f(--1)",
        "f(1.5)",
        "f(1e3)",
        "f(12abc)",
        "f(1abc)",
        "f(abc def)",
        "f(abc())",
        "f(a.b)",
        "f(9223372036854775808)",
        "f(-9223372036854775809)",
        "f(99999999999999999999999)",
        "f(\"open)",
        "f(\"a\\\")",
        "f(\"a\\n\")",
        "f(\"a\"\"b\")",
        "f(\"a\" \"b\")",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseCall(text), std::nullopt);
    }
}

}  // namespace
}  // namespace host
