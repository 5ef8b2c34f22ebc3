// Parsers for host-language text as our host runtime meets it: method declarations and constant
// declarations as a module registers them, and call expressions typed on the command line.
// Pure functions over a string; only the standard library. No exception leaves them.
//
// Method declaration:  Name [ "(" [ param { "," param } ] ")" ] "as" Type
//   param:             name "as" Type [ "=" default ]
// - Names are identifiers [A-Za-z_][A-Za-z0-9_]*; parameter names must differ (ignoring case).
// - "as" and the type names (boolean, integer, Int64, double, string) ignore case.
// - Spaces and tabs may stand around every token; nothing else may follow the result type.
// - A default must suit its type and is kept as written: integer, a decimal literal with an
//   optional sign that fits 32 bits; Int64, one that fits 64 bits; double, a decimal literal with
//   an optional fraction and exponent; boolean, True or False; string, text in double quotes with
//   "" for a quote inside.
// Constant declaration: name "=" value, value being a literal of the forms above, kept as written.
// Call expression:      Name [ "(" [ arg { "," arg } ] ")" ]
//   arg: a decimal integer with an optional sign that fits 64 bits, a string in double quotes
//   in which \" is a quote and \\ a backslash (any other backslash is malformed), or the name of
//   one of the module's constants (an identifier), which the caller looks up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

enum class Type { Boolean, Integer, Int64, Double, String };

// "boolean", "integer", "Int64", "double" or "string".
const char* TypeName(Type type);

struct Parameter {
    std::string name;
    Type type;
    std::optional<std::string> defaultValue;  // as written, e.g. "52" or "\"text\""
};

struct Declaration {
    std::string name;
    std::vector<Parameter> parameters;
    Type result;
};

struct ConstantDeclaration {
    std::string name;
    std::string value;  // as written
};

// An integer argument or the text of a string argument, escapes resolved.
using Argument = std::variant<std::int64_t, std::string>;

// A call's argument that names a constant; the parser knows no module, so it keeps the name.
struct ConstantName {
    std::string name;
    bool operator==(const ConstantName& other) const { return name == other.name; }
};
using CallArgument = std::variant<std::int64_t, std::string, ConstantName>;

struct CallExpr {
    std::string name;
    std::vector<CallArgument> args;
};

// Each gives nullopt for malformed text.
std::optional<Declaration> ParseDeclaration(std::string_view text);
std::optional<ConstantDeclaration> ParseConstant(std::string_view text);
std::optional<CallExpr> ParseCall(std::string_view text);

inline bool operator==(const Parameter& a, const Parameter& b) {
    return a.name == b.name && a.type == b.type && a.defaultValue == b.defaultValue;
}
inline bool operator!=(const Parameter& a, const Parameter& b) { return !(a == b); }
inline bool operator==(const Declaration& a, const Declaration& b) {
    return a.name == b.name && a.parameters == b.parameters && a.result == b.result;
}
inline bool operator!=(const Declaration& a, const Declaration& b) { return !(a == b); }
inline bool operator==(const ConstantDeclaration& a, const ConstantDeclaration& b) {
    return a.name == b.name && a.value == b.value;
}
inline bool operator!=(const ConstantDeclaration& a, const ConstantDeclaration& b) {
    return !(a == b);
}
inline bool operator==(const CallExpr& a, const CallExpr& b) {
    return a.name == b.name && a.args == b.args;
}
inline bool operator!=(const CallExpr& a, const CallExpr& b) { return !(a == b); }

}  // namespace host
