#include "cli/JsonOutput.h"

#include "host/TextOutput.h"

namespace cli {

using host::NullString;
using host::StringValue;
using host::Value;

nlohmann::json StringJson(const StringValue& value) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(value.bytes.size() * 2);
    for (unsigned char byte : value.bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    host::RepairedText text = host::TextOf(value.bytes, value.encoding);
    return {{"text", text.text ? nlohmann::json(*text.text) : nlohmann::json(nullptr)},
            {"exact", text.exact},
            {"encoding", value.encoding},
            {"hex", hex}};
}

nlohmann::json ValueJson(const Value& value) {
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

}  // namespace cli
