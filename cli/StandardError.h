// Standard error, the one way the program writes to it: every line (errors, warnings, --trace)
// goes through the escaping of standard output's text (host::Printable), so nothing a machine,
// a file or a path holds can drive the terminal, break the line or end it early at a NUL.
#pragma once
#include <string_view>

namespace cli {

// Writes the text, escaped, and a line end to standard error, in one write where it can.
void PrintErrorLine(std::string_view text);

}  // namespace cli
