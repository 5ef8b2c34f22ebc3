#include "cli/PlainValue.h"

#include "host/Encodings.h"
#include "host/TextOutput.h"
#include "codecs/HexBytes.h"

namespace cli {

std::string PlainValueText(const host::Value& value) {
    if (std::holds_alternative<host::NullString>(value)) return "";
    const auto* string = std::get_if<host::StringValue>(&value);
    if (!string) return host::ValueText(value);
    host::RepairedText text = host::TextOf(string->bytes, string->encoding);
    if (text.text && text.exact) return host::Printable(*text.text);
    // UTF-8 shows its invalid bytes as escapes, as the listing does.
    if (string->encoding == host::kUTF8) return host::Printable(string->bytes);
    return codecs::HexOfBytes(string->bytes);
}

}  // namespace cli
