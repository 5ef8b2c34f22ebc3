// A System Report's XML form (`.spx`, `system_profiler -xml`) written as its JSON form
// (`system_profiler -json`): one object keyed by data type, each the list of the `.spx`'s
// `_items`, every dictionary, array, string and number as it stands; what only the XML holds
// about a data type (`_properties`, `_detailLevel`, ...) is left out, as the JSON form leaves it.
// For tests and benchmarks that read the same report in both forms; header-only, over the
// project's property-list parser and nlohmann-json.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "codecs/HexBytes.h"
#include "macos/plist/PropertyListXML.h"

namespace testing_support {

inline nlohmann::ordered_json ReportJsonValue(const macos::plist::Node& node) {
    using Kind = macos::plist::Node::Kind;
    switch (node.kind()) {
        case Kind::Dict: {
            nlohmann::ordered_json out = nlohmann::ordered_json::object();
            for (const auto& [key, value] : node.entries()) out[key] = ReportJsonValue(value);
            return out;
        }
        case Kind::Array: {
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const auto& item : node.items()) out.push_back(ReportJsonValue(item));
            return out;
        }
        case Kind::Integer: return node.integer();
        case Kind::Real: return node.real();
        case Kind::Boolean: return node.boolean();
        case Kind::Data: return codecs::HexOfBytes(node.bytes());
        case Kind::String:
        case Kind::Date: return std::string(node.text());
    }
    return nullptr;
}

// The JSON form of the `.spx` text, indented as system_profiler indents it; empty where the text
// is no property list whose root is an array. A data type the `.spx` gives twice is one list.
inline std::string ReportJsonOfSpx(std::string_view spx) {
    auto root = macos::plist::ParseXMLPropertyList(spx);
    if (!root || root->kind() != macos::plist::Node::Kind::Array) return {};
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& section : root->items()) {
        if (section.kind() != macos::plist::Node::Kind::Dict) continue;
        const macos::plist::Node *type = nullptr, *items = nullptr;
        for (const auto& [key, value] : section.entries()) {
            if (key == "_dataType") type = &value;
            if (key == "_items") items = &value;
        }
        if (!type || type->kind() != macos::plist::Node::Kind::String) continue;
        nlohmann::ordered_json& list = out[std::string(type->text())];
        if (list.is_null()) list = nlohmann::ordered_json::array();
        if (items && items->kind() == macos::plist::Node::Kind::Array)
            for (const auto& item : items->items()) list.push_back(ReportJsonValue(item));
    }
    return out.dump(2) + "\n";
}

}  // namespace testing_support
