// Short inputs are built without heap allocation: UTF-32 input of up to 199 units and Core
// Foundation strings of up to 99 UTF-16 units use buffers in the function's own frame; longer
// ones take one heap buffer sized for them, freed on every path.
#include "frame/StringBuild.h"

#include <cstring>
#include <string_view>

#include "codecs/ByteOrder.h"
#include "codecs/Utf16.h"
#include "frame/ClearMemory.h"
#include "frame/HostServices.h"

using namespace macos;

namespace {

constexpr int64_t kLargestCount = 0x7FFFFFFE;
constexpr int64_t kFrameUTF32Units = 199;
constexpr CFIndex kFrameCFUnits = 99;
constexpr size_t kFrameUTF8Bytes = 601;

// Builds a host string of UTF-16 bytes and converts it to UTF-8; the UTF-16 string is given back.
REALstring ConvertedFromUTF16(const void* data, int32_t count) {
    REALstring utf16 = originalREALBuildString(static_cast<const char*>(data), count);
    if (!utf16) return nullptr;
    REALSetStringEncoding(utf16, kREALEncodingUTF16);
    REALstring utf8 = REALConvertString(utf16, kREALEncodingUTF8);
    REALUnlockString(utf16);
    return utf8;
}

REALstring FromUTF32(const void* data, int64_t count) {
    int64_t units = count / 4;  // trailing bytes of a partial unit are ignored
    // Room for the worst case, a surrogate pair for every unit. (For more than 536,870,910 units
    // that is 2^31 bytes or more, which AllocateClearMemory refuses: the result is then null.)
    char16_t frame[2 * kFrameUTF32Units];
    char16_t* buffer = frame;
    char16_t* heap = nullptr;
    if (units > kFrameUTF32Units) {
        heap = static_cast<char16_t*>(AllocateClearMemory(4 * units + 4));
        if (!heap) return nullptr;
        buffer = heap;
    }
    const std::string_view bytes(static_cast<const char*>(data), size_t(4 * units));
    int64_t written = 0;
    for (int64_t i = 0; i < units; ++i) {
        // A code point above 0xFFFF becomes its surrogate pair and a unit that is no code point
        // becomes U+FFFD; keeping the low 16 bits alone would corrupt the text.
        char16_t pair[2];
        const size_t made = codecs::EncodeUTF16(
            codecs::UnitAt(bytes, size_t(4 * i), 4, codecs::kMachineOrder), pair);
        for (size_t k = 0; k < made; ++k) buffer[written++] = pair[k];
    }
    // At most two 16-bit units for every four bytes of input: the bytes built fit the host's count.
    REALstring result = ConvertedFromUTF16(buffer, int32_t(2 * written));
    FreeMemoryNow(heap);
    return result;
}

}  // namespace

REALstring REALBuildUnicodeString(const void* data, int64_t count, uint32_t encoding) {
    if (!data || count < 1 || count > kLargestCount) return nullptr;
    if (encoding == kREALEncodingUTF16) return ConvertedFromUTF16(data, int32_t(count));
    if (encoding == kREALEncodingUTF32) return FromUTF32(data, count);
    REALstring string = originalREALBuildString(static_cast<const char*>(data), int32_t(count));
    if (!string) return nullptr;
    REALSetStringEncoding(string, encoding);
    return string;
}

REALstring CFString2RBString(CFStringRef string) {
    if (!string) return nullptr;
    CFIndex length = CFStringGetLength(string);
    if (length <= 0) return nullptr;
    if (length <= kFrameCFUnits) {
        char buffer[kFrameUTF8Bytes];
        std::memset(buffer, 0, sizeof buffer);
        if (!CFStringGetCString(string, buffer, CFIndex(sizeof buffer - 1), kCFStringEncodingUTF8))
            return nullptr;
        return REALBuildUnicodeString(buffer, int64_t(std::strlen(buffer)), kREALEncodingUTF8);
    }
    int64_t size = 6 * int64_t(length);
    auto buffer = static_cast<char*>(AllocateClearMemory(size));
    if (!buffer) return nullptr;
    REALstring result = nullptr;
    if (CFStringGetCString(string, buffer, CFIndex(size), kCFStringEncodingUTF8))
        result = REALBuildUnicodeString(buffer, int64_t(std::strlen(buffer)), kREALEncodingUTF8);
    FreeMemoryNow(buffer);
    return result;
}
