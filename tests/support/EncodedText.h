// A capture's bytes written as a file in another encoding, as a Windows tool or an editor saves
// a text it was mailed: UTF-8 with a byte-order mark, or UTF-16 in either order, with its mark or
// without. Made with the project's codecs, so what a test feeds plugin-host is exact.
#pragma once
#include <string>
#include <string_view>

namespace testing_support {

enum class TextForm { UTF8WithMark, UTF16LEWithMark, UTF16BEWithMark, UTF16LEUnmarked, UTF16BEUnmarked };

// The form's name, for a test's trace and a file's name: "utf-16le-marked".
const char* TextFormName(TextForm form);

// The bytes in that form. UTF-8 with a mark keeps every byte as it is; for UTF-16, a byte that is
// not part of a UTF-8 character is taken as the Mac Roman character it stands for (what ioreg
// meant by it), since UTF-16 has no way to keep a byte.
std::string Encoded(std::string_view bytes, TextForm form);

}  // namespace testing_support
