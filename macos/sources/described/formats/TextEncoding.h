// The encodings a capture's bytes come in, and their decoding into the UTF-8 text every reader
// reads. A file's bytes pass through here once, where the assembly reads them or probes their
// format, so no reader ever sees a byte-order mark or a UTF-16 unit; the decoding is the one
// codec's (codecs/Utf16.h). Relies on nothing but the codecs and the line ends of TextLines.h.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace macos::described {

enum class TextEncoding { UTF8, UTF16BE, UTF16LE, UTF32BE, UTF32LE };

struct EncodingFound {
    TextEncoding encoding = TextEncoding::UTF8;
    size_t markBytes = 0;  // the byte-order mark's length; 0 where there is none
};

// The encoding the bytes are in: by a byte-order mark (UTF-8's, UTF-16's, UTF-32's), else UTF-16
// or UTF-32 where the first bytes are ASCII text with a NUL beside each character (see
// kUnmarkedProbeBytes), else UTF-8, which is also what any other bytes are read as.
EncodingFound EncodingOf(std::string_view bytes);

// How many of the first bytes tell an unmarked UTF-16 or UTF-32 text, and the fewest that do.
constexpr size_t kUnmarkedProbeBytes = 64;
constexpr size_t kFewestUnmarkedBytes = 16;

// What the decoding of a file's bytes met.
struct TextDecoding {
    TextEncoding encoding = TextEncoding::UTF8;
    // Why the bytes are not read ("UTF-32 text, which is not read"); absent when they are.
    std::optional<std::string> refused;
    // UTF-16 units that are no character (a lone surrogate, an odd last byte), each read as
    // U+FFFD, and the line of the first (counted as the readers count lines).
    size_t badUnits = 0;
    size_t firstBadLine = 0;
};

// The file's bytes replaced, in place, by the UTF-8 text a reader reads: a UTF-8 mark dropped,
// UTF-16 decoded; bytes of no encoding that is read are left as they are, and `refused` says so.
TextDecoding ToCaptureText(std::string& bytes);

// The text the first bytes of a file stand for, to tell its format by: a view of them past a
// UTF-8 mark, or of `decoded`, which UTF-16 is decoded into; absent for an encoding not read.
std::optional<std::string_view> ProbeText(std::string_view start, std::string& decoded);

// Whether decoded text reads as text in its first kPlainProbeBytes: no NUL, no control character
// but tab, the line ends, form feed and escape, no U+FFFD (a unit or byte that was no character).
// Only to say why a file of no known format is not read; it refuses nothing by itself.
constexpr size_t kPlainProbeBytes = 4096;
bool LooksLikeText(std::string_view text);

}  // namespace macos::described
