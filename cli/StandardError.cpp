/*
 * Builds the whole line first, then writes it by length with one fwrite.
 */
#include "cli/StandardError.h"

#include <cstdio>
#include <string>

#include "host/TextOutput.h"

namespace cli {

void PrintErrorLine(std::string_view text) {
    std::string line = host::Printable(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace cli
