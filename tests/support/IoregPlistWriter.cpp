// Writes the property-list form of ioreg's printing for the tests: see IoregPlistWriter.h.
#include "tests/support/IoregPlistWriter.h"

#include <map>
#include <vector>

namespace testing_support {
namespace {

using macos::IORegistryEntryModel;
using Node = macos::plist::Node;

// Encodes three bytes as four digits of six bits each, padding the last group with equals signs:
// "M" gives TQ== and "Ma" gives TWE=. The casts to unsigned char keep bytes from 0x80 up from
// being sign-extended into the neighbouring bits.
std::string Base64(std::string_view bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
    }
    if (bytes.size() - i == 1) {
        unsigned v = (unsigned char)bytes[i] << 16;
        (out += kDigits[v >> 18]) += kDigits[(v >> 12) & 63];
        out += "==";
    } else if (bytes.size() - i == 2) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        ((out += kDigits[v >> 18]) += kDigits[(v >> 12) & 63]) += kDigits[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Writes one entry and, through recursion, all those below it. The printed name is taken apart
// from its end: "disk@1 id 0x10f" gives the ID 271, then the location 1, then the name disk. The
// suffix has to go first, or it would end up in the location.
void WriteEntry(const macos::described::IoregDump& dump, size_t index,
                const std::map<std::string, std::vector<size_t>>& children, std::string& out) {
    const IORegistryEntryModel& entry = dump.entries[index];
    std::string printed = entry.name;
    std::string id;
    if (size_t at = printed.rfind(" id 0x"); at != std::string::npos) {
        // The dump prints the ID in hexadecimal, while a property list's integer is written here
        // in decimal.
        id = std::to_string(std::stoull(printed.substr(at + 6), nullptr, 16));
        printed.erase(at);
    } else if (size_t hash = printed.rfind(" #"); hash != std::string::npos) {
        printed.erase(hash);
    }
    std::string location;
    if (size_t at = printed.find('@'); at != std::string::npos) {
        location = printed.substr(at + 1);
        printed.erase(at);
    }
    out += "<dict>\n";
    if (!entry.classes.empty())
        out += "<key>IOObjectClass</key>\n<string>" + PlistEscaped(entry.classes.front()) + "</string>\n";
    // Children are looked up by the full name as printed, suffix included, because that is what
    // their parent field holds; the shortened name would not find them. Full names must therefore
    // be unique in a dump: two entries with the same name would each be given the same children.
    if (auto found = children.find(entry.name); found != children.end()) {
        out += "<key>IORegistryEntryChildren</key>\n<array>\n";
        for (size_t child : found->second) WriteEntry(dump, child, children, out);
        out += "</array>\n";
    }
    if (!id.empty()) out += "<key>IORegistryEntryID</key>\n<integer>" + id + "</integer>\n";
    if (!location.empty())
        out += "<key>IORegistryEntryLocation</key>\n<string>" + PlistEscaped(location) + "</string>\n";
    out += "<key>IORegistryEntryName</key>\n<string>" + PlistEscaped(printed) + "</string>\n";
    for (const auto& [key, value] : entry.properties)
        out += "<key>" + PlistEscaped(key) + "</key>\n" + PlistValue(value) + "\n";
    out += "</dict>\n";
}

}  // namespace

// Each character is looked at once, so the ampersand of a reference just written is not escaped
// again. Quotes stay as they are, which is enough for text between elements but not for an
// attribute's value.
std::string PlistEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        // A line end of a string written as it is would be read back as "\n".
        else if (c == '\r') out += "&#13;";
        else out += c;
    }
    return out;
}

// Dictionaries and arrays call this again for their members, so nesting is followed to any depth
// the value has. Keys and strings are escaped; a date's text is written as it stands.
std::string PlistValue(const Node& value) {
    switch (value.kind()) {
        case Node::Kind::Dict: {
            std::string out = "<dict>";
            for (const auto& [key, member] : value.entries())
                out += "<key>" + PlistEscaped(key) + "</key>" + PlistValue(member);
            return out + "</dict>";
        }
        case Node::Kind::Array: {
            std::string out = "<array>";
            for (const auto& item : value.items()) out += PlistValue(item);
            return out + "</array>";
        }
        case Node::Kind::String: return "<string>" + PlistEscaped(std::string(value.text())) + "</string>";
        case Node::Kind::Integer: return "<integer>" + std::to_string(value.integer()) + "</integer>";
        case Node::Kind::Real: {
            char text[40];
            // Seventeen significant digits are enough for a double to be read back as exactly the
            // same value.
            std::snprintf(text, sizeof text, "%.17g", value.real());
            return std::string("<real>") + text + "</real>";
        }
        case Node::Kind::Boolean: return value.boolean() ? "<true/>" : "<false/>";
        case Node::Kind::Data: return "<data>" + Base64(value.bytes()) + "</data>";
        case Node::Kind::Date: return "<date>" + std::string(value.text()) + "</date>";
    }
    return "";
}

// Groups the entries by parent in one pass and then writes the tree from its tops down. Indexes
// are added in rising order, so siblings keep the order of the dump. An entry is written when its
// chain of parents leads up to a top, that is, to an entry with an empty parent.
std::string IoregPlistOf(const macos::described::IoregDump& dump) {
    std::map<std::string, std::vector<size_t>> children;
    std::vector<size_t> tops;
    for (size_t i = 0; i < dump.entries.size(); ++i)
        if (dump.entries[i].parent.empty())
            tops.push_back(i);
        else
            children[dump.entries[i].parent].push_back(i);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // One top entry of class IORegistryEntry is written as the bare dictionary. Several tops, a
    // single top of another class or an empty dump are wrapped in an array, which for the empty
    // dump has no elements.
    const bool root = tops.size() == 1 && !dump.entries[tops[0]].classes.empty() &&
                      dump.entries[tops[0]].classes.front() == "IORegistryEntry";
    if (!root) out += "<array>\n";
    for (size_t top : tops) WriteEntry(dump, top, children, out);
    if (!root) out += "</array>\n";
    return out + "</plist>\n";
}

}  // namespace testing_support
