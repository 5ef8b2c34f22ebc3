/*
 * Interns source names by linear search, so equal names share one index, and builds records that
 * carry that index, uncut.
 */
#include "macos/model/Origin.h"

namespace macos {

uint32_t FactOrigins::Source(const std::string& name) {
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i] == name) return uint32_t(i);
    sources.push_back(name);
    return uint32_t(sources.size() - 1);
}

Origin FactOrigins::Live(OriginKind kind, const std::string& name, size_t line) {
    return {kind, 0, Source(name), uint32_t(line), 0};
}

}  // namespace macos
