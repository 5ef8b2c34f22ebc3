// Dates: a moment as seconds since 2001-01-01 00:00:00 GMT, the reference date of the system.
#include <string>

#include "macos/interfaces/CoreFoundation/CFObjects.h"

namespace macos {

// Two dates are equal only when their seconds match exactly; the text for the ledger shows six
// decimals, so unequal dates can print alike.
struct CFDateObject : CFObject {
    explicit CFDateObject(CFAbsoluteTime t) : CFObject(kCFDateTypeID), at(t) {}
    std::string Describe() const override { return "CFDate " + std::to_string(at); }
    bool Equals(const CFObject& other) const override {
        return static_cast<const CFDateObject&>(other).at == at;
    }
    CFAbsoluteTime at;
};

CFTypeID CFDateGetTypeID() { return kCFDateTypeID; }

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) { return Adopt(new CFDateObject(at)); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date) {
    auto object = CheckedAs<CFDateObject>(date, kCFDateTypeID, "CFDateGetAbsoluteTime");
    // A bad reference gives 0, which is also the reference date itself; the recorded misuse is
    // what tells them apart.
    return object ? object->at : 0;
}

}  // namespace macos
