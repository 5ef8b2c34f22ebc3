// A value alone, as --value prints it, for a script to read: no quotes, no encoding, no name.
// Pure function; only the standard library and the host's text conversions.
#pragma once
#include <string>
#include <string_view>

#include "host/Registry.h"

namespace cli {

// Numbers and true/false as the listing writes them; the null string as an empty text; a string
// as its text with control characters and invalid bytes escaped (host::Printable, so the value
// stays one line); bytes that are no exact text in their encoding (raw bytes above all) as
// lower-case hexadecimal pairs, "0023df7f8ea4".
std::string PlainValueText(const host::Value& value);

}  // namespace cli
