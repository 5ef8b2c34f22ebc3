#include "macos/model/IORegistry.h"

namespace macos {

Origin PropertyOrigin(const IORegistryEntryModel& entry, size_t index) {
    return index < entry.propertyOrigins.size() ? entry.propertyOrigins[index] : Origin{};
}

void SetPropertyOrigin(IORegistryEntryModel& entry, size_t index, Origin origin) {
    if (entry.propertyOrigins.size() <= index) entry.propertyOrigins.resize(index + 1);
    entry.propertyOrigins[index] = origin;
}

const plist::Node* FindProperty(const IORegistryEntryModel& entry, std::string_view key) {
    for (const auto& [name, value] : entry.properties)
        if (name == key) return &value;
    return nullptr;
}

void AddProperty(IORegistryEntryModel& entry, std::string key, plist::Node value, Origin origin) {
    entry.properties.emplace_back(std::move(key), std::move(value));
    if (origin.Given()) SetPropertyOrigin(entry, entry.properties.size() - 1, origin);
}

plist::Node PropertyString(std::string text) { return plist::Node::String(std::move(text)); }
plist::Node PropertyData(std::string bytes) { return plist::Node::Data(std::move(bytes)); }
plist::Node PropertyBoolean(bool value) { return plist::Node::Boolean(value); }
plist::Node PropertyInteger(int64_t value) { return plist::Node::Integer(value); }
plist::Node PropertyDictionary(std::vector<std::pair<std::string, plist::Node>> entries) {
    return plist::Node::Dict(std::move(entries));
}
plist::Node PropertyArray(std::vector<plist::Node> items) {
    return plist::Node::Array(std::move(items));
}
plist::Node PropertyReal(double value) { return plist::Node::Real(value); }
plist::Node PropertyDate(std::string text) { return plist::Node::Date(std::move(text)); }

}  // namespace macos
