// Numbers keep an integer or a double; booleans are two constants.
#include <cmath>
#include <cstring>

#include "macos/interfaces/CoreFoundation/CFObjects.h"

namespace macos {
namespace {

// Enters the ledger as immortal and never through Adopt, so releases by callers cannot free it.
CFBooleanObject* Constant(bool value) {
    auto object = new CFBooleanObject(value);
    MakeImmortal(object);
    return object;
}

// Stores the number as a T and tells whether it survived. The narrowed value is written even when
// the answer is false: 300 as an SInt8 stores 44 and returns false.
template <typename T>
Boolean Put(long long integer, void* value) {
    T narrowed = T(integer);
    std::memcpy(value, &narrowed, sizeof narrowed);
    return (long long)(narrowed) == integer;
}

}  // namespace

// There is one object for each truth value, so the inherited comparison by address is enough for
// booleans.
const CFBooleanRef kCFBooleanTrue = Constant(true);
const CFBooleanRef kCFBooleanFalse = Constant(false);

std::string CFNumberObject::Describe() const {
    return "CFNumber " + (isFloat ? std::to_string(real) : std::to_string(integer));
}

bool CFNumberObject::Equals(const CFObject& other) const {
    auto& that = static_cast<const CFNumberObject&>(other);
    // The two kinds never match each other: the integer 1 and the double 1.0 are unequal.
    return isFloat == that.isFloat && (isFloat ? real == that.real : integer == that.integer);
}

CFTypeID CFNumberGetTypeID() { return kCFNumberTypeID; }
CFTypeID CFBooleanGetTypeID() { return kCFBooleanTypeID; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
    if (!value) {
        RecordMisuse("CFNumberCreate of null");
        return nullptr;
    }
    // Every integer width is widened to long long and the type asked for is not kept, so a 5 made
    // from an SInt8 equals a 5 made from an SInt64.
    switch (type) {
        case kCFNumberSInt8Type:
            return Adopt(new CFNumberObject(false, *static_cast<const SInt8*>(value), 0));
        case kCFNumberSInt16Type:
            return Adopt(new CFNumberObject(false, *static_cast<const SInt16*>(value), 0));
        case kCFNumberSInt32Type:
            return Adopt(new CFNumberObject(false, *static_cast<const SInt32*>(value), 0));
        case kCFNumberSInt64Type:
            return Adopt(new CFNumberObject(false, *static_cast<const SInt64*>(value), 0));
        case kCFNumberFloat64Type:
        case kCFNumberDoubleType:
            return Adopt(new CFNumberObject(true, 0, *static_cast<const double*>(value)));
    }
    RecordMisuse("CFNumberCreate of an unknown number type");
    return nullptr;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
    auto object = CheckedAs<CFNumberObject>(number, kCFNumberTypeID, "CFNumberGetValue");
    if (!object || !value) return false;
    long long integer = object->integer;
    bool exact = true;
    if (object->isFloat) {
        // A double read as an integer loses its fraction toward zero: 2.5 stores 2, and the call
        // returns false because exact is false.
        double truncated = std::trunc(object->real);
        exact = truncated == object->real;
        // Casting a double outside the range of long long is undefined, so NaN, the infinities and
        // magnitudes from 9.2e18 up, a little below 2^63, become 0 instead.
        integer =
            std::isfinite(truncated) && std::fabs(truncated) < 9.2e18 ? (long long)truncated : 0;
        if (integer == 0 && truncated != 0) exact = false;
    }
    switch (type) {
        case kCFNumberSInt8Type:
            return Put<SInt8>(integer, value) && exact;
        case kCFNumberSInt16Type:
            return Put<SInt16>(integer, value) && exact;
        case kCFNumberSInt32Type:
            return Put<SInt32>(integer, value) && exact;
        case kCFNumberSInt64Type:
            return Put<SInt64>(integer, value) && exact;
        case kCFNumberFloat64Type:
        case kCFNumberDoubleType: {
            double real = object->isFloat ? object->real : double(object->integer);
            std::memcpy(value, &real, sizeof real);
            // A double holds whole numbers exactly up to 2^53. For 9007199254740993 the double
            // written is 9007199254740992, so the cast back differs and the answer is false.
            return object->isFloat || (long long)(real) == object->integer;
        }
    }
    RecordMisuse("CFNumberGetValue of an unknown number type");
    return false;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    auto object = CheckedAs<CFBooleanObject>(boolean, kCFBooleanTypeID, "CFBooleanGetValue");
    // A bad reference reads as false, the same as the false constant.
    return object && object->value;
}

}  // namespace macos
