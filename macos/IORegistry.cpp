#include "macos/IORegistry.h"

namespace macos {

// The list may be shorter than the properties, so an index past its end gives a default Origin.
Origin PropertyOrigin(const IORegistryEntryModel& entry, size_t index) {
    return index < entry.propertyOrigins.size() ? entry.propertyOrigins[index] : Origin{};
}

void SetPropertyOrigin(IORegistryEntryModel& entry, size_t index, Origin origin) {
    // Grows but never shrinks: index 2 on an empty list makes three slots, the first two default.
    if (entry.propertyOrigins.size() <= index) entry.propertyOrigins.resize(index + 1);
    entry.propertyOrigins[index] = origin;
}

plist::Node PropertyString(std::string text) {
    plist::Node node;
    node.kind = plist::Node::Kind::String;
    node.text = std::move(text);
    return node;
}

plist::Node PropertyData(std::string bytes) {
    plist::Node node;
    node.kind = plist::Node::Kind::Data;
    node.bytes = std::move(bytes);
    return node;
}

plist::Node PropertyBoolean(bool value) {
    plist::Node node;
    node.kind = plist::Node::Kind::Boolean;
    node.boolean = value;
    return node;
}

plist::Node PropertyInteger(int64_t value) {
    plist::Node node;
    node.kind = plist::Node::Kind::Integer;
    node.integer = value;
    return node;
}

plist::Node PropertyDictionary(std::vector<std::pair<std::string, plist::Node>> entries) {
    plist::Node node;
    node.kind = plist::Node::Kind::Dict;
    node.entries = std::move(entries);
    return node;
}

plist::Node PropertyArray(std::vector<plist::Node> items) {
    plist::Node node;
    node.kind = plist::Node::Kind::Array;
    node.items = std::move(items);
    return node;
}

plist::Node PropertyReal(double value) {
    plist::Node node;
    node.kind = plist::Node::Kind::Real;
    node.real = value;
    return node;
}

plist::Node PropertyDate(std::string text) {
    plist::Node node;
    node.kind = plist::Node::Kind::Date;
    node.text = std::move(text);
    return node;
}

}  // namespace macos
