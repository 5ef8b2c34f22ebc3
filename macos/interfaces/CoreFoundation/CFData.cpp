/*
 * Keeps blocks of bytes in a std::string, which may hold zero bytes. Creation copies the caller's
 * buffer and enters the object in the ledger with one reference. The readers check the reference
 * first and give 0, null or no copy at all when it is bad.
 */
#include <cstring>

#include "macos/interfaces/CoreFoundation/CFObjects.h"

namespace macos {

std::string CFDataObject::Describe() const {
    return "CFData " + std::to_string(bytes.size()) + " bytes";
}

bool CFDataObject::Equals(const CFObject& other) const {
    return static_cast<const CFDataObject&>(other).bytes == bytes;
}

CFTypeID CFDataGetTypeID() { return kCFDataTypeID; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    if (length < 0 || (length > 0 && !bytes)) {
        RecordMisuse("CFDataCreate with a bad buffer");
        return nullptr;
    }
    return Adopt(
        new CFDataObject(std::string(reinterpret_cast<const char*>(bytes), size_t(length))));
}

CFIndex CFDataGetLength(CFDataRef data) {
    auto object = CheckedAs<CFDataObject>(data, kCFDataTypeID, "CFDataGetLength");
    return object ? CFIndex(object->bytes.size()) : 0;
}

// The pointer looks into the object itself, so it is good only until the data is freed.
const UInt8* CFDataGetBytePtr(CFDataRef data) {
    auto object = CheckedAs<CFDataObject>(data, kCFDataTypeID, "CFDataGetBytePtr");
    return object ? reinterpret_cast<const UInt8*>(object->bytes.data()) : nullptr;
}

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer) {
    auto object = CheckedAs<CFDataObject>(data, kCFDataTypeID, "CFDataGetBytes");
    if (!object) return;
    // The end of the range may touch the end of the data: of 10 bytes, location 8 with length 2 is
    // copied, but length 3 is refused and the buffer is left alone.
    if (range.location < 0 || range.length < 0 ||
        range.location + range.length > CFIndex(object->bytes.size()) ||
        (range.length && !buffer)) {
        RecordMisuse("CFDataGetBytes of a range outside the data");
        return;
    }
    std::memcpy(buffer, object->bytes.data() + range.location, size_t(range.length));
}

}  // namespace macos
