// Tests of real Macs' output through the built plugin: the captures in tests/captures/ are loaded
// as plugin-host --machine loads them, the machine is installed, and each row names a call and
// the answer read by hand out of the capture.
#pragma once
#include <string>
#include <vector>

#include "host/Registry.h"
#include "tests/support/PluginFixture.h"

namespace testing_support {

struct ExpectedAnswer {
    const char* call;
    host::Value expected;
};

host::Value Ascii(const std::string& text);
host::Value UTF8(const std::string& text);
host::Value Raw(const std::string& bytes);
host::Value NullAnswer();

class CaptureTest : public PluginTest {
  protected:
    // Loads the captures, in order, into the plugin; the warnings of the load are kept.
    void LoadCaptures(const std::vector<std::string>& names);
    // Evaluates every row and compares whole values.
    void ExpectAnswers(const std::vector<ExpectedAnswer>& rows);
    // Every method's answer, by its declaration, and the processor count in each mode.
    std::vector<std::pair<std::string, host::Value>> AnswerAll();
    std::vector<std::string> warnings_;
};

}  // namespace testing_support
