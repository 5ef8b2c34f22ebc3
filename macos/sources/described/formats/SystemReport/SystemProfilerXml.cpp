// Reads a System Report's XML form with the property-list parser, as far as the document is
// whole, and hands each data type's items to the walk the JSON form shares (ReportItems.h).
// `_properties`, which describes the keys a data type may hold (their order and detail level), is
// never read.
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"

#include <new>
#include <optional>
#include <string>

#include "macos/plist/PropertyListXML.h"
#include "macos/sources/described/formats/PlistText.h"
#include "macos/sources/described/formats/SystemReport/ReportItems.h"

namespace macos::described {
namespace {

using plist::Node;

// How far LooksLikeSystemProfilerXml reads: the declaration, the DOCTYPE and the first keys of
// the first data type (10.8 and later put `_SPCommandLineArguments` before `_dataType`).
constexpr size_t kLookBytes = 8192;

// How the walk of the items asks the property list's nodes; they hold no lines.
struct PlistTree {
    using Node = plist::Node;
    static bool IsDict(const Node& n) { return n.kind() == Node::Kind::Dict; }
    static bool IsArray(const Node& n) { return n.kind() == Node::Kind::Array; }
    static bool IsString(const Node& n) { return n.kind() == Node::Kind::String; }
    static std::string_view Text(const Node& n) { return n.text(); }
    static std::optional<std::string> WholeNumber(const Node& n) {
        if (n.kind() != Node::Kind::Integer) return std::nullopt;
        return std::to_string(n.integer());
    }
    static const Node::Entries& Entries(const Node& n) { return n.entries(); }
    static const Node::Items& Elements(const Node& n) { return n.items(); }
    static size_t Line(const Node&) { return 0; }
};

void ReadDataType(const Node& section, SystemReport& report) {
    auto dataType = report_items::StringEntry<PlistTree>(section, "_dataType");
    const auto* items = report_items::Items<PlistTree>(section);
    if (dataType && items) report_items::ReadDataType<PlistTree>(*dataType, *items, report);
}

}  // namespace

bool LooksLikeSystemProfilerXml(std::string_view text) {
    auto after = AfterPlistTag(text.substr(0, kLookBytes));
    if (!after) return false;
    text = *after;
    if (!SkipTag(text, "<array>") || !SkipTag(text, "<dict>")) return false;
    size_t key = text.find("<key>_dataType</key>");
    // Within the first dictionary: no other dictionary closes before the key.
    return key != std::string_view::npos &&
           text.substr(0, key).find("</dict>") == std::string_view::npos;
}

SystemReport ReadSystemProfilerXml(std::string_view text) {
    try {
        SystemReport report;
        auto prefix = plist::ParseXMLPropertyListArrayPrefix(text);
        if (!prefix) {
            report.warnings.push_back(
                {0, "not a System Report: no property list whose root is an array"});
            return report;
        }
        for (const Node& section : prefix->items) ReadDataType(section, report);
        if (!prefix->whole)
            report.warnings.push_back(
                {prefix->stopLine, "the report breaks off here; what comes before it is read"});
        return report;
    } catch (const std::bad_alloc&) {
        // A report too large to hold says nothing; an empty one costs no allocation.
        return SystemReport();
    }
}

}  // namespace macos::described
