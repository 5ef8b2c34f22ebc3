// Made-up captures in made-up folders, grouped by the Mac each states: never a crash, every
// capture in exactly one Mac or of none, no Mac holding two captures that state different Macs,
// a capture of no Mac left out only beside several Macs, and the same groups for the same input.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "macos/sources/described/assembly/Import.h"

namespace {

using namespace macos::described;

// Each capture is three bytes: its folder (a path of up to three levels below "u" from a few
// names), then which serial, UUID and address it states (none or one of three each).
CaptureSet Captures(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"a", "b", "c"};
    static const char* const kValues[] = {"1", "2", "3"};
    CaptureSet set;
    for (size_t at = 0; at + 3 <= size && set.captures.size() < 64; at += 3) {
        Capture capture;
        std::string path = "u";
        for (unsigned level = 0, folder = data[at]; level < (folder & 3u); ++level)
            path += std::string("/") + kNames[(folder >> (2 + 2 * level)) % 3];
        capture.path = path + "/f" + std::to_string(set.captures.size());
        uint8_t facts = data[at + 1], values = data[at + 2];
        auto fact = [&](int which) -> std::optional<std::string> {
            if (!((facts >> which) & 1)) return std::nullopt;
            return kValues[(values >> (2 * which)) % 3];
        };
        capture.identity.serial = fact(0);
        capture.identity.uuid = fact(1);
        capture.identity.address = fact(2);
        set.captures.push_back(std::move(capture));
    }
    return set;
}

void Check(const CaptureSet& set, const MacGroups& groups) {
    std::set<size_t> seen;
    for (size_t mac = 0; mac < groups.macs.size(); ++mac) {
        if (groups.macs[mac].empty()) std::abort();
        for (size_t a : groups.macs[mac]) {
            if (a >= set.captures.size() || !seen.insert(a).second) std::abort();
            for (size_t b : groups.macs[mac])
                if (set.captures[a].identity.Differs(set.captures[b].identity)) std::abort();
        }
    }
    for (size_t i : groups.ofNone) {
        if (i >= set.captures.size() || !seen.insert(i).second) std::abort();
        if (set.captures[i].identity.Stated() || groups.macs.size() < 2) std::abort();
    }
    if (seen.size() != set.captures.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CaptureSet set = Captures(data, size);
    for (Nearest nearest : {Nearest::WholeSet, Nearest::Folder}) {
        MacGroups groups = GroupByMac(set, nearest);
        Check(set, groups);
        MacGroups again = GroupByMac(set, nearest);
        if (again.macs != groups.macs || again.ofNone != groups.ofNone) std::abort();
    }
    return 0;
}
