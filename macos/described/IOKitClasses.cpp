#include "macos/described/IOKitClasses.h"

namespace macos::described {

const ClassChains& KnownClassChains() {
    static const ClassChains chains;
    return chains;
}

std::vector<std::string> ClassChain(const std::string& ownClass,
                                    const std::vector<std::pair<std::string, plist::Node>>&,
                                    const ClassChains&) {
    return {ownClass};
}

}  // namespace macos::described
