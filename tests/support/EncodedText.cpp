/*
 * Re-encodes a capture's bytes as UTF-8 with a mark or as UTF-16, and names each form. UTF-8 is a
 * plain copy behind the mark, while UTF-16 is built by decoding one character at a time and
 * appending it in the chosen byte order.
 */
#include "tests/support/EncodedText.h"

#include "codecs/ByteOrder.h"
#include "codecs/MacRoman.h"
#include "codecs/Utf16.h"
#include "codecs/Utf8.h"

namespace testing_support {

const char* TextFormName(TextForm form) {
    switch (form) {
        case TextForm::UTF8WithMark: return "utf-8-marked";
        case TextForm::UTF16LEWithMark: return "utf-16le-marked";
        case TextForm::UTF16BEWithMark: return "utf-16be-marked";
        case TextForm::UTF16LEUnmarked: return "utf-16le-unmarked";
        case TextForm::UTF16BEUnmarked: return "utf-16be-unmarked";
    }
    return "?";
}

std::string Encoded(std::string_view bytes, TextForm form) {
    if (form == TextForm::UTF8WithMark) return "\xEF\xBB\xBF" + std::string(bytes);
    const bool little = form == TextForm::UTF16LEWithMark || form == TextForm::UTF16LEUnmarked;
    const codecs::ByteOrder order = little ? codecs::ByteOrder::kLittleEndian : codecs::ByteOrder::kBigEndian;
    std::string out;
    if (form == TextForm::UTF16LEWithMark || form == TextForm::UTF16BEWithMark) codecs::AppendUTF16(out, 0xFEFF, order);
    for (size_t at = 0; at < bytes.size();) {
        const codecs::DecodeStep step = codecs::UTF8At(bytes, at);
        if (step.valid) {
            codecs::AppendUTF16(out, step.code, order);
            at += step.length;
        } else {
            // Just one byte is taken here, so decoding resumes at the very next one. In "caf"
            // followed by 0x8E, the last byte is no UTF-8 character and becomes U+00E9, written E9
            // 00 in little-endian order.
            codecs::AppendUTF16(out, codecs::MacRomanCharacter(static_cast<unsigned char>(bytes[at])), order);
            ++at;
        }
    }
    return out;
}

}  // namespace testing_support
