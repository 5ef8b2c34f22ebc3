// Any bytes as a file's: its encoding told and its bytes made the UTF-8 text a reader reads, then
// read as --machine reads a file. Never a crash or a hang; UTF-16 always becomes UTF-8, a probe of
// the bytes tells the text the whole decoding gives, and a refused encoding leaves them as they are.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codecs/Utf8.h"
#include "macos/sources/described/assembly/Import.h"
#include "macos/sources/described/formats/Formats.h"
#include "macos/sources/described/formats/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string text(bytes);
    const TextDecoding met = ToCaptureText(text);
    std::string decoded;
    const auto probe = ProbeText(bytes, decoded);
    if (met.refused) {
        if (text != bytes || probe) std::abort();
        return 0;
    }
    if (!probe || *probe != text) std::abort();
    const bool utf16 = met.encoding == TextEncoding::UTF16LE || met.encoding == TextEncoding::UTF16BE;
    if (utf16 && !codecs::IsUTF8(text)) std::abort();
    if ((met.badUnits == 0) != (met.firstBadLine == 0)) std::abort();
    if (FormatOfBytes(bytes) != FormatOf(text)) std::abort();
    Imported read = ReadDescription(text);
    if (read.error && (!read.warnings.empty() || StatesAnyFact(read))) std::abort();
    return 0;
}
