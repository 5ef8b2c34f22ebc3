// The module registry: reads the module definition a plugin hands to "PluginRegisterModule" in
// the layout of the host's interface version, parses each declaration, and calls a method's
// native function with typed arguments, as the host does when a program evaluates it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/Declaration.h"
#include "host/HostStrings.h"

namespace host {

struct Method {
    std::string declarationText;
    std::optional<Declaration> declaration;  // absent when the text does not parse
    void* function = nullptr;
    std::vector<Word> row;  // the row's words as registered
};

struct Constant {
    std::string declarationText;
    std::optional<ConstantDeclaration> declaration;
    std::vector<Word> row;
};

struct Module {
    const void* address = nullptr;  // the record the plugin handed over
    int32_t layoutVersion = 0;      // the interface version it was read in
    std::vector<Word> words;  // the record's words as registered (16, or 12 in the legacy layout)
    std::string name;
    std::vector<Method> methods;
    std::vector<Constant> constants;
};

// Takes a registration; called by the "PluginRegisterModule" service.
void TakeModule(const void* definition, int32_t interfaceVersion);
std::vector<Module> RegisteredModules();
void ForgetModules();

// A method's value: the null string, a boolean, an integer, an Int64, a double or a string.
struct NullString {
    bool operator==(const NullString&) const { return true; }
};
struct StringValue {
    std::string bytes;
    uint32_t encoding = 0;
    bool operator==(const StringValue& other) const {
        return bytes == other.bytes && encoding == other.encoding;
    }
};
using Value = std::variant<NullString, bool, int32_t, int64_t, double, StringValue>;

struct CallResult {
    std::optional<Value> value;
    std::string error;              // why there is no value: unknown method, bad arguments
    const Method* method = nullptr;  // the method called, once one was found
    // What Evaluate passed, as given, a constant by its value; the defaults are not among them.
    std::vector<Argument> arguments;
};

// The method of that name (case-insensitive) that takes that many arguments, defaults counted.
const Method* FindMethod(const Module& module, const std::string& name, size_t argumentCount);
// Calls the method with the arguments, the declared defaults filling in the rest. String
// arguments are host strings made for the call and given back after it; a string result's
// reference passes to the host, which reads it and gives it back.
CallResult CallMethod(const Method& method, const std::vector<Argument>& arguments);
// Arguments for a method evaluated without any: an empty string or 0 for each parameter before
// the first that has a default.
std::vector<Argument> PlaceholderArguments(const Method& method);
// Parses a call such as "ProcessorCount(2)", finds the method and calls it.
CallResult Evaluate(const Module& module, const std::string& callText);
// What Evaluate would refuse, found without calling anything: never a value; the error Evaluate
// would give (the text does not parse, no method takes that many arguments, an argument of the
// wrong type or out of range), empty when the call can be made; the method once one was found.
CallResult CheckCall(const Module& module, const std::string& callText);

// A value as one line of text: numbers, true/false, null, "text" (encoding) with control
// characters escaped (host::Printable), or for bytes that are no exact text their hexadecimal
// pairs, <6 bytes: 00 1F A0 0C 9E D7> (raw). UTF-8 text shows its invalid bytes as \xHH.
std::string ValueText(const Value& value);
// Doubles in their shortest form that reads back exactly.
std::string DoubleText(double value);

}  // namespace host
