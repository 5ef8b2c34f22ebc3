// Reads a System Report's JSON form into the JSON tree (each value with its own line), and hands
// each data type's list to the walk the XML form shares (ReportItems.h), so both forms find the
// same facts in the same items.
#include "macos/sources/described/formats/SystemReport/SystemProfilerJson.h"

#include <new>
#include <optional>
#include <string>

#include "macos/sources/described/formats/JsonTree.h"
#include "macos/sources/described/formats/MachineFile.h"
#include "macos/sources/described/formats/SystemReport/ReportItems.h"

namespace macos::described {
namespace {

// How far the detector reads: what a folder's search shows of a file.
constexpr size_t kLookBytes = 64 * 1024;

// A report is a few levels deep (USB hubs nest); the machine file's bounds serve it too.
constexpr JsonLimits kLimits{kMachineFileDepth, kMachineFileValues, false, true};

// How the walk of the items asks the JSON tree. A number stands for a fact as its decimal text,
// as the `.spx`'s integers do; a real number is no whole number and states none.
struct JsonItemTree {
    using Node = JsonValue;
    static bool IsDict(const Node& n) { return n.kind() == Node::Kind::Object; }
    static bool IsArray(const Node& n) { return n.kind() == Node::Kind::Array; }
    static bool IsString(const Node& n) { return n.kind() == Node::Kind::String; }
    static std::string_view Text(const Node& n) { return n.text(); }
    static std::optional<std::string> WholeNumber(const Node& n) {
        if (n.kind() == Node::Kind::Signed) return std::to_string(n.signedNumber());
        if (n.kind() == Node::Kind::Unsigned) return std::to_string(n.unsignedNumber());
        return std::nullopt;
    }
    static const Node::Members& Entries(const Node& n) { return n.members(); }
    static const Node::Items& Elements(const Node& n) { return n.items(); }
    static size_t Line(const Node& n) { return n.line; }
};

bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsDataTypeName(std::string_view key) {
    constexpr std::string_view kEnd = "DataType";
    if (key.size() <= 2 + kEnd.size() || key.substr(0, 2) != "SP" ||
        key.substr(key.size() - kEnd.size()) != kEnd)
        return false;
    for (char c : key.substr(2, key.size() - 2 - kEnd.size()))
        if (!IsLetterOrDigit(c)) return false;
    return true;
}

bool LooksLikeSystemProfilerJson(std::string_view text) {
    JsonObjectStart start = LookAtJsonObject(text, kLookBytes);
    bool dataType = false;
    for (std::string_view key : start.keys) {
        if (IsMachineFileKey(key)) return false;
        dataType = dataType || IsDataTypeName(key);
    }
    return dataType;
}

SystemReport ReadSystemProfilerJson(std::string_view text) {
    try {
        SystemReport report;
        JsonTree tree = ParseJsonTree(text, kLimits);
        if (!tree.root || tree.root->kind() != JsonValue::Kind::Object) {
            size_t line = tree.error ? tree.error->line : tree.root ? tree.root->line : 0;
            report.warnings.push_back({line, "not a System Report: no JSON object"});
            return report;
        }
        for (const auto& [dataType, items] : tree.root->members())
            if (items.kind() == JsonValue::Kind::Array)
                report_items::ReadDataType<JsonItemTree>(dataType, items.items(), report);
        if (tree.error)
            report.warnings.push_back({tree.error->line, "the report breaks off here (" +
                                                             tree.error->message +
                                                             "); what comes before it is read"});
        return report;
    } catch (const std::bad_alloc&) {
        // A report too large to hold says nothing; an empty one costs no allocation.
        return SystemReport();
    }
}

}  // namespace macos::described
