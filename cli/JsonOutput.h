// JSON for the command-line host's output. Every text is carried so that writing it can never
// fail: a host string as
//   {"text": UTF-8 with each invalid sequence replaced by U+FFFD, or null when the bytes have no
//             characters in their encoding,
//    "exact": false when "text" is a repair or null, else true,
//    "encoding": the encoding identifier, "hex": the bytes as lower-case hexadecimal pairs}
// and every other text (call text, plugin path, declarations, error texts) repaired the same way.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "host/Registry.h"

namespace cli {

nlohmann::json StringJson(const host::StringValue& value);
// Null, booleans and numbers as themselves, a host string as StringJson.
nlohmann::json ValueJson(const host::Value& value);
// Any text, repaired to UTF-8.
nlohmann::json TextJson(std::string_view text);
// The document, indented by two (or on one line); never throws (a text that slipped through
// unrepaired is repaired on the way out).
std::string JsonText(const nlohmann::json& document, bool indented = true);

// A method of the listing, evaluated: {"name", "declaration", "value"}, with "error" (and a null
// value) when it could not be evaluated. The name is the declared one, or the declaration's
// first word when the declaration does not parse.
nlohmann::json MethodJson(const host::Method& method, const host::CallResult& result);
// A call that was evaluated: {"call" as given, "name" the method's declared name, "arguments" as
// given (numbers and texts), "value"}.
nlohmann::json CallJson(const std::string& callText, const host::CallResult& result);
// --list --json: the report's header keys given, then "module", "constants" and "declarations",
// each {"name", "declaration", "parameters": [{"name", "type", "default" as written}], "result"},
// only "name" and "declaration" for a declaration that does not parse.
nlohmann::json DeclarationsJson(const host::Module& module, nlohmann::json header);

}  // namespace cli
