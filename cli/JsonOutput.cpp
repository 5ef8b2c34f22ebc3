/*
 * Builds the host's JSON from the inside out: ValueJson turns one value into JSON, with StringJson
 * for host strings, and MethodJson, CallJson and DeclarationsJson place such values in larger
 * objects. Texts that are not host strings go through TextJson, so that they are valid UTF-8
 * before they enter a document. JsonText is the last step and makes the finished document one
 * string.
 */
#include "cli/JsonOutput.h"

#include "host/Declaration.h"
#include "host/TextOutput.h"
#include "codecs/HexBytes.h"

namespace cli {

using host::NullString;
using host::StringValue;
using host::Value;

nlohmann::json StringJson(const StringValue& value) {
    host::RepairedText text = host::TextOf(value.bytes, value.encoding);
    return {{"text", text.text ? nlohmann::json(*text.text) : nlohmann::json(nullptr)},
            {"exact", text.exact},
            {"encoding", value.encoding},
            {"hex", codecs::HexOfBytes(value.bytes)}};
}

nlohmann::json ValueJson(const Value& value) {
    // One overload for each kind of value, so a bool stays true or false and an integer is not
    // turned into a double.
    struct Json {
        nlohmann::json operator()(NullString) const { return nullptr; }
        nlohmann::json operator()(bool b) const { return b; }
        nlohmann::json operator()(int32_t i) const { return i; }
        nlohmann::json operator()(int64_t i) const { return i; }
        nlohmann::json operator()(double d) const { return d; }
        nlohmann::json operator()(const StringValue& s) const { return StringJson(s); }
    };
    return std::visit(Json{}, value);
}

nlohmann::json TextJson(std::string_view text) { return host::RepairedUTF8(text); }

std::string JsonText(const nlohmann::json& document, bool indented) {
    return document.dump(indented ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

std::string MethodName(const host::Method& method) {
    if (method.declaration) return method.declaration->name;
    const std::string& text = method.declarationText;
    // Text up to the first blank, tab or parenthesis: "Foo(int a)" gives "Foo". With none of them,
    // find_first_of returns npos and substr takes the whole text.
    return text.substr(0, text.find_first_of(" \t("));
}

}  // namespace

nlohmann::json MethodJson(const host::Method& method, const host::CallResult& result) {
    nlohmann::json row = {{"name", TextJson(MethodName(method))},
                          {"declaration", TextJson(method.declarationText)}};
    row["value"] = result.value ? ValueJson(*result.value) : nlohmann::json(nullptr);
    // A null value alone does not mean failure: a method that answered with a null string also has
    // "value": null, but no "error".
    if (!result.value) row["error"] = TextJson(result.error);
    return row;
}

nlohmann::json CallJson(const std::string& callText, const host::CallResult& result) {
    // Made an array at once, since a default json is null: a call without arguments must show []
    // and not null.
    nlohmann::json arguments = nlohmann::json::array();
    if (result.method) {
        // Once the method is known, an argument is either a number or a text; there is no constant
        // name left to handle, unlike in the parsed call below.
        for (const auto& argument : result.arguments) {
            if (const auto* number = std::get_if<int64_t>(&argument))
                arguments.push_back(*number);
            else
                arguments.push_back(TextJson(std::get<std::string>(argument)));
        }
    } else if (auto call = host::ParseCall(callText)) {
        // Not evaluated (a Mac that could not be read): the arguments as written, a constant by
        // its name, since no module says its value.
        for (const auto& argument : call->args) {
            if (const auto* number = std::get_if<int64_t>(&argument))
                arguments.push_back(*number);
            else if (const auto* text = std::get_if<std::string>(&argument))
                arguments.push_back(TextJson(*text));
            else
                arguments.push_back(TextJson(std::get<host::ConstantName>(argument).name));
        }
    }
    // Without a method the name is "", even when the call's text could be parsed.
    std::string name = result.method ? MethodName(*result.method) : std::string();
    return {{"call", TextJson(callText)},
            {"name", TextJson(name)},
            {"arguments", arguments},
            {"value", result.value ? ValueJson(*result.value) : nlohmann::json(nullptr)}};
}

// The header comes by value and is extended, so the caller's keys stay beside the ones added here,
// unless they share a name with one of them.
nlohmann::json DeclarationsJson(const host::Module& module, nlohmann::json header) {
    header["module"] = TextJson(module.name);
    header["constants"] = nlohmann::json::array();
    for (const auto& constant : module.constants) {
        nlohmann::json row = {{"declaration", TextJson(constant.declarationText)}};
        if (constant.declaration) {
            row["name"] = TextJson(constant.declaration->name);
            row["value"] = TextJson(constant.declaration->value);
        }
        header["constants"].push_back(row);
    }
    header["declarations"] = nlohmann::json::array();
    for (const auto& method : module.methods) {
        nlohmann::json row = {{"name", TextJson(MethodName(method))},
                              {"declaration", TextJson(method.declarationText)}};
        if (method.declaration) {
            // Set before the loop so that a method without parameters shows an empty array; a
            // missing key then means that the declaration did not parse.
            row["parameters"] = nlohmann::json::array();
            for (const auto& parameter : method.declaration->parameters) {
                nlohmann::json one = {{"name", TextJson(parameter.name)},
                                      {"type", host::TypeName(parameter.type)}};
                // The key is left out when there is no default, which keeps that case apart from a
                // default written as an empty text.
                if (parameter.defaultValue) one["default"] = TextJson(*parameter.defaultValue);
                row["parameters"].push_back(one);
            }
            row["result"] = host::TypeName(method.declaration->result);
        }
        header["declarations"].push_back(row);
    }
    return header;
}

}  // namespace cli
