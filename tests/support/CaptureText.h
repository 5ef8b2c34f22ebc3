// The text of a capture of a real machine's output, by its file name in tests/captures/, for the
// tests of the pure readers (SITQX_TEST_CAPTURES names the folder); empty when it cannot be read.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string CaptureText(const std::string& name) {
    std::ifstream in(std::string(SITQX_TEST_CAPTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testing_support
