// Reads registered records word by word, by the host's own idea of the layout, so a record the
// plugin laid out wrongly shows up as wrong rows rather than being trusted.
#include "host/Registry.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host/Encodings.h"
#include "host/Runtime.h"
#include "host/TextOutput.h"

namespace host {
namespace {

// Guards gModules only. TakeModule reads and checks a record before taking it, so parsing and
// misuse reports happen outside the lock.
std::mutex gLock;
std::vector<Module> gModules;

// Sizes in words of the module record and of one row in its method and constant tables. The row
// sizes are also the stride from one row to the next, so a wrong one garbles every row after the
// first.
struct Layout {
    int recordWords, methodWords, constantWords;
};
constexpr Layout kCurrentLayout = {16, 6, 5};
// The 12 words are the version, the name and five pairs of table address and row count (2 + 5 *
// 2). The current layout has the same 12 and four more.
constexpr Layout kLegacyLayout = {12, 4, 3};

// Copies the words, so later checks work on a snapshot. Nothing is tested here: the address must
// be readable for count words.
std::vector<Word> WordsAt(const void* address, int count) {
    const Word* words = static_cast<const Word*>(address);
    return std::vector<Word>(words, words + count);
}

// Null and an empty text both give "", so a caller that must tell them apart looks at the word
// itself, as CheckModule does.
std::string TextAt(Word address) {
    return address ? std::string(reinterpret_cast<const char*>(address)) : std::string();
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One argument slot of a native call: a 32-bit integer or a string handle.
struct Slot {
    bool isString = false;
    int32_t integer = 0;
    Handle string = nullptr;
};

// Calls fn with the slots as its parameters, in order; up to three parameters, each an integer
// or a string, which covers every declaration the host accepts.
template <typename R, typename... Done>
R CallWith(void* fn, const std::vector<Slot>& slots, size_t next, Done... done) {
    // Each level moves one slot into the typed list Done, and when none is left fn is cast to the
    // function type built that way. A string followed by an integer ends as R (*)(Handle,
    // int32_t). The cast is unchecked, so the declaration must match the native function.
    if (next == slots.size()) return reinterpret_cast<R (*)(Done...)>(fn)(done...);
    // Ends the recursion at compile time: without the limit each level would instantiate a longer
    // parameter list without end.
    if constexpr (sizeof...(Done) < 3) {
        if (slots[next].isString)
            return CallWith<R>(fn, slots, next + 1, done..., slots[next].string);
        return CallWith<R>(fn, slots, next + 1, done..., slots[next].integer);
    }
    // Reached only with more than three slots, which CallMethod refuses beforehand; fn is not
    // called then.
    return R{};
}

std::optional<Argument> DefaultArgument(const Parameter& parameter) {
    if (!parameter.defaultValue) return std::nullopt;
    auto call = ParseCall("f(" + *parameter.defaultValue + ")");
    if (!call || call->args.size() != 1) return std::nullopt;
    if (auto* number = std::get_if<int64_t>(&call->args[0])) return Argument(*number);
    if (auto* text = std::get_if<std::string>(&call->args[0])) return Argument(*text);
    return std::nullopt;
}

// The value of the module's constant of that name (ignoring case, as the host language does), as
// an argument: an integer or a string; or why it cannot be one.
std::string ConstantArgument(const Module& module, const std::string& name, std::vector<Argument>& arguments) {
    for (const auto& constant : module.constants) {
        if (!constant.declaration || !SameName(constant.declaration->name, name)) continue;
        const std::string& written = constant.declaration->value;
        if (!written.empty() && written.front() == '"') {
            // Kept as declared, "" for a quote inside.
            std::string text;
            for (size_t i = 1; i + 1 < written.size(); ++i) {
                text += written[i];
                if (written[i] == '"') ++i;
            }
            arguments.emplace_back(std::move(text));
            return "";
        }
        auto call = ParseCall("f(" + written + ")");
        if (call && call->args.size() == 1)
            if (auto* number = std::get_if<int64_t>(&call->args[0])) {
                arguments.emplace_back(*number);
                return "";
            }
        return "constant " + name + " = " + written + " is neither an integer nor a string";
    }
    return "unknown constant " + name;
}

// This host knows one kind of method row, a plain global method.
constexpr Word kGlobalMethodRow = 4;

// Rows are counted from 1 in messages, so index 0 is reported as row 1.
void RowMisuse(const std::string& module, const char* table, size_t row, const std::string& what) {
    RecordMisuse("module " + module + ", " + table + " row " + std::to_string(row + 1) + ": " + what);
}

// Whether the words from `first` on are all zero.
bool ZeroFrom(const std::vector<Word>& words, size_t first) {
    // With `first` at or past the end nothing is looked at and the answer is true, which is how a
    // legacy method row of 4 words passes the test from word 4.
    for (size_t i = first; i < words.size(); ++i)
        if (words[i] != 0) return false;
    return true;
}

// A registration this host could not read as meant is the plugin's fault: a real host reads the
// version word to pick the layout and calls whatever the rows hold.
void CheckModule(const Module& module, int32_t interfaceVersion, size_t recordWords) {
    // Goes by the pointer, not the text: an empty name shows as "" in quotes, a null one as (no
    // name).
    std::string name = module.words[1] ? "\"" + module.name + "\"" : "(no name)";
    if (module.words[0] != interfaceVersion)
        RecordMisuse("module " + name + " registered with version word " +
                     std::to_string(module.words[0]) + ", not " + std::to_string(interfaceVersion));
    if (!module.words[1]) RecordMisuse("module registered without a name");
    for (size_t table = 0; table < 5; ++table) {
        // Table 0 has its address in word 2 and its count in word 3, table 4 in words 10 and 11.
        // All five pairs are checked, though TakeModule reads rows from the first two only.
        Word address = module.words[2 + 2 * table], count = module.words[3 + 2 * table];
        if (count < 0 || (count > 0 && !address))
            RecordMisuse("module " + name + ": table " + std::to_string(table + 1) + " has " +
                         std::to_string(count) + " rows at " + (address ? "an address" : "null"));
    }
    // A legacy record ends at word 11, so these words exist only in the longer layout.
    if (recordWords > 12 && !ZeroFrom(module.words, 12))
        RecordMisuse("module " + name + ": words 12 to 15 are not 0");
    for (size_t i = 0; i < module.methods.size(); ++i) {
        const Method& method = module.methods[i];
        if (!method.function) RowMisuse(name, "method", i, "no native function");
        if (method.row[1]) RowMisuse(name, "method", i, "word 1 is not null");
        // A null declaration also fails to parse, as empty text; testing the pointer first gives
        // one message for it rather than two.
        if (!method.row[2]) RowMisuse(name, "method", i, "no declaration");
        else if (!method.declaration)
            RowMisuse(name, "method", i, "cannot parse \"" + method.declarationText + "\"");
        if (method.row[3] != kGlobalMethodRow)
            RowMisuse(name, "method", i, "row kind " + std::to_string(method.row[3]) + ", not 4");
        if (!ZeroFrom(method.row, 4)) RowMisuse(name, "method", i, "its last words are not 0");
    }
    for (size_t i = 0; i < module.constants.size(); ++i) {
        const Constant& constant = module.constants[i];
        if (!constant.row[0]) RowMisuse(name, "constant", i, "no declaration");
        else if (!constant.declaration)
            RowMisuse(name, "constant", i, "cannot parse \"" + constant.declarationText + "\"");
        if (!ZeroFrom(constant.row, 1)) RowMisuse(name, "constant", i, "its last words are not 0");
    }
}

}  // namespace

// Copies the record and its rows, parses the declarations, reports what is wrong and only then
// stores the module. Misuse does not stop the registration: a module with faulty rows is kept, and
// those rows stay visible with their words and text.
void TakeModule(const void* definition, int32_t interfaceVersion) {
    if (!definition) return;
    // Version 9 is read as 12 words and version 10 as 16. The choice rests on the argument, not on
    // the record's own version word, which CheckModule compares with it.
    const Layout& layout = interfaceVersion > 9 ? kCurrentLayout : kLegacyLayout;
    Module module;
    module.address = definition;
    module.layoutVersion = interfaceVersion;
    module.words = WordsAt(definition, layout.recordWords);
    module.name = TextAt(module.words[1]);
    auto methodCount = int32_t(module.words[3]);
    // A null table is skipped whatever its count, and a count of -1 runs the loop no times;
    // CheckModule reports both kinds of mismatch.
    if (module.words[2])
        for (int32_t i = 0; i < methodCount; ++i) {
            Method method;
            method.row =
                WordsAt(reinterpret_cast<const Word*>(module.words[2]) + i * layout.methodWords,
                        layout.methodWords);
            method.function = reinterpret_cast<void*>(method.row[0]);
            method.declarationText = TextAt(method.row[2]);
            // A row that fails to parse is still stored, so indexes match the plugin's rows;
            // FindMethod passes over it and CallMethod gives an error.
            method.declaration = ParseDeclaration(method.declarationText);
            module.methods.push_back(std::move(method));
        }
    auto constantCount = int32_t(module.words[5]);
    if (module.words[4])
        for (int32_t i = 0; i < constantCount; ++i) {
            Constant constant;
            constant.row =
                WordsAt(reinterpret_cast<const Word*>(module.words[4]) + i * layout.constantWords,
                        layout.constantWords);
            constant.declarationText = TextAt(constant.row[0]);
            constant.declaration = ParseConstant(constant.declarationText);
            module.constants.push_back(std::move(constant));
        }
    // Must come before the move below, which leaves module without its contents.
    CheckModule(module, interfaceVersion, size_t(layout.recordWords));
    std::lock_guard<std::mutex> hold(gLock);
    gModules.push_back(std::move(module));
}

// Returns copies, so the caller can go through them without the lock and they outlast
// ForgetModules.
std::vector<Module> RegisteredModules() {
    std::lock_guard<std::mutex> hold(gLock);
    return gModules;
}

void ForgetModules() {
    std::lock_guard<std::mutex> hold(gLock);
    gModules.clear();
}

// Takes the first method whose name matches, ignoring case, and whose parameters can take that
// many arguments, so overloads are told apart by count and not by type. The result points into
// module and is valid only while that object lives unchanged.
const Method* FindMethod(const Module& module, const std::string& name, size_t argumentCount) {
    for (const auto& method : module.methods) {
        if (!method.declaration || !SameName(method.declaration->name, name)) continue;
        const auto& parameters = method.declaration->parameters;
        // With two parameters, one of them with a default, required is 1 and calls with one or two
        // arguments match.
        size_t required = 0;
        for (const auto& parameter : parameters)
            if (!parameter.defaultValue) ++required;
        if (argumentCount >= required && argumentCount <= parameters.size()) return &method;
    }
    return nullptr;
}

namespace {

// Why the method cannot be called with the arguments, before anything is made for the call; empty
// when it can. One check for the call and for a caller that checks calls before making any.
std::string ArgumentsProblem(const Method& method, const std::vector<Argument>& arguments) {
    if (!method.declaration) return "cannot parse declaration \"" + method.declarationText + "\"";
    const auto& declaration = *method.declaration;
    if (arguments.size() > declaration.parameters.size() || declaration.parameters.size() > 3)
        return "wrong number of arguments for " + declaration.name;
    for (size_t i = 0; i < declaration.parameters.size(); ++i) {
        const Parameter& parameter = declaration.parameters[i];
        std::optional<Argument> argument = i < arguments.size()
                                               ? std::optional<Argument>(arguments[i])
                                               : DefaultArgument(parameter);
        if (!argument) return "missing argument " + parameter.name + " for " + declaration.name;
        if (parameter.type == Type::String && std::holds_alternative<std::string>(*argument))
            continue;
        if (parameter.type == Type::Integer && std::holds_alternative<int64_t>(*argument)) {
            int64_t value = std::get<int64_t>(*argument);
            if (value < INT32_MIN || value > INT32_MAX)
                return "argument " + parameter.name + " of " + declaration.name + " " +
                       RangeProblem("a whole number", std::to_string(INT32_MIN),
                                    std::to_string(INT32_MAX), std::to_string(value));
            continue;
        }
        return "argument " + parameter.name + " of " + declaration.name + " must be " +
               (parameter.type == Type::String ? "a string" : "an integer");
    }
    return "";
}

}  // namespace

CallResult CallMethod(const Method& method, const std::vector<Argument>& arguments) {
    CallResult result;
    result.method = &method;
    result.error = ArgumentsProblem(method, arguments);
    if (!result.error.empty()) return result;
    const auto& declaration = *method.declaration;
    std::vector<Slot> slots;
    std::vector<Handle> made;
    for (size_t i = 0; i < declaration.parameters.size(); ++i) {
        const Parameter& parameter = declaration.parameters[i];
        Argument argument = i < arguments.size() ? arguments[i] : *DefaultArgument(parameter);
        Slot slot;
        if (parameter.type == Type::String) {
            slot.isString = true;
            const auto& text = std::get<std::string>(argument);
            slot.string = text.empty() ? nullptr : NewString(text, kUTF8);
            if (slot.string) made.push_back(slot.string);
        } else {
            slot.integer = int32_t(std::get<int64_t>(argument));
        }
        slots.push_back(slot);
    }
    if (result.error.empty()) {
        void* fn = method.function;
        switch (declaration.result) {
            case Type::Boolean:
                result.value = CallWith<bool>(fn, slots, 0);
                break;
            case Type::Integer:
                result.value = CallWith<int32_t>(fn, slots, 0);
                break;
            case Type::Int64:
                result.value = CallWith<int64_t>(fn, slots, 0);
                break;
            case Type::Double:
                result.value = CallWith<double>(fn, slots, 0);
                break;
            case Type::String: {
                Handle string = CallWith<Handle>(fn, slots, 0);
                if (!string) {
                    result.value = NullString{};
                } else if (!IsLiveString(string)) {
                    result.error = declaration.name + " returned a string the host never made";
                } else {
                    result.value = StringValue{StringBytes(string), StringEncoding(string)};
                    Release(string);
                }
                break;
            }
        }
    }
    // A string argument is the host's: the method must leave its one reference alone.
    for (Handle string : made) {
        if (!IsLiveString(string) || References(string) != 1)
            RecordMisuse(declaration.name + " gave back or kept a reference to a string argument");
        Release(string);
    }
    return result;
}

// Gives just enough arguments for a call: an empty string or 0 for each parameter up to the first
// with a default, which CallMethod fills in. The empty strings reach the method as null handles.
std::vector<Argument> PlaceholderArguments(const Method& method) {
    std::vector<Argument> arguments;
    if (!method.declaration) return arguments;
    for (const auto& parameter : method.declaration->parameters) {
        if (parameter.defaultValue) break;
        if (parameter.type == Type::String)
            arguments.emplace_back(std::string());
        else
            arguments.emplace_back(int64_t(0));
    }
    return arguments;
}

namespace {

// The method the call names and its arguments, the module's constants among them taken for
// their values; or the reason there is none in result.error.
std::optional<std::vector<Argument>> Found(const Module& module, const std::string& callText,
                                           CallResult& result) {
    auto call = ParseCall(callText);
    if (!call) {
        result.error = "cannot parse call \"" + callText + "\"";
        return std::nullopt;
    }
    std::vector<Argument> arguments;
    for (const auto& argument : call->args) {
        if (auto* number = std::get_if<int64_t>(&argument)) {
            arguments.emplace_back(*number);
        } else if (auto* text = std::get_if<std::string>(&argument)) {
            arguments.emplace_back(*text);
        } else {
            result.error = ConstantArgument(module, std::get<ConstantName>(argument).name, arguments);
            if (!result.error.empty()) return std::nullopt;
        }
    }
    result.method = FindMethod(module, call->name, arguments.size());
    if (!result.method) {
        result.error = "unknown method " + call->name + " with " +
                       std::to_string(arguments.size()) + " argument(s)";
        return std::nullopt;
    }
    return arguments;
}

}  // namespace

CallResult Evaluate(const Module& module, const std::string& callText) {
    CallResult result;
    auto arguments = Found(module, callText, result);
    if (!arguments) return result;
    result = CallMethod(*result.method, *arguments);
    result.arguments = std::move(*arguments);
    return result;
}

CallResult CheckCall(const Module& module, const std::string& callText) {
    CallResult result;
    if (auto arguments = Found(module, callText, result)) {
        result.error = ArgumentsProblem(*result.method, *arguments);
        result.arguments = std::move(*arguments);
    }
    return result;
}

std::string DoubleText(double value) {
    char text[40];
    // Whole numbers as plain digits, so byte counts read as such.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e17) {
        // Below 1e17 this is at most 17 digits and a sign, well within the buffer. Without this
        // branch 1000000 would come out as 1e+06.
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // Tries more digits until the text reads back as the same value: 0.1 stops at one digit. 17
    // significant digits are enough for any double. NaN equals nothing, itself included, so it
    // needs its own test to stop.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value || std::isnan(value)) break;
    }
    return text;
}

std::string ValueText(const Value& value) {
    // std::visit picks the overload by the type held, so a bool prints as true or false and not as
    // 1 or 0. A type added to Value needs an overload here.
    struct Printer {
        std::string operator()(NullString) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return DoubleText(d); }
        std::string operator()(const StringValue& s) const {
            const char* name = EncodingName(s.encoding);
            RepairedText text = TextOf(s.bytes, s.encoding);
            std::string shown;
            // Text is shown only if decoding lost nothing; otherwise the branches below show the
            // bytes themselves.
            if (text.text && text.exact) {
                shown = "\"" + Printable(*text.text, true) + "\"";
            } else if (s.encoding == kUTF8) {
                // Its invalid bytes are shown as escapes, so nothing is lost.
                shown = "\"" + Printable(s.bytes, true) + "\"";
            } else {
                // Bytes that are no text (raw bytes above all), or no exact text in their
                // encoding, are shown as hexadecimal pairs.
                shown = "<" + std::to_string(s.bytes.size()) + " bytes:";
                // Going through unsigned char keeps a byte such as 0xE2 from being widened as a
                // negative number and printed as FFFFFFE2. The bytes 41 00 give "<2 bytes: 41
                // 00>".
                for (unsigned char byte : s.bytes) {
                    char pair[4];
                    std::snprintf(pair, sizeof pair, " %02X", unsigned(byte));
                    shown += pair;
                }
                shown += ">";
            }
            // name is null for an identifier missing from the encoding table, and EncodingText
            // then supplies the label.
            return shown + " (" + (name ? name : EncodingText(s.encoding)) + ")";
        }
    };
    return std::visit(Printer{}, value);
}

}  // namespace host
