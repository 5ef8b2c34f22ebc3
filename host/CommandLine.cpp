#include "host/CommandLine.h"

#include <cstdlib>

namespace host {

namespace {
constexpr double kHostVersionLimit = 10000.0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<double> ParseHostVersion(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == 0) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
    }
    if (i != text.size()) return std::nullopt;
    // Only digits and one point from here on, so strtod reads exactly this text in any locale
    // that writes the point as "." (the host never sets another).
    double version = std::strtod(std::string(text).c_str(), nullptr);
    if (!(version < kHostVersionLimit)) return std::nullopt;
    return version;
}

std::string PluginFile(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return name;
    return "./" + name;
}

}  // namespace host
