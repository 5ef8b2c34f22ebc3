/*
 * Reads and writes whole files in binary mode, so that line ends and zero bytes pass through
 * unchanged.
 */
#include "tests/support/Files.h"

#include <fstream>
#include <sstream>

namespace testing_support {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace testing_support
