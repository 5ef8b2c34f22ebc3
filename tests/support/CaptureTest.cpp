/*
 * Loads captures into the plugin under test and compares what its methods answer with expected
 * values. LoadCaptures has to run first, since it installs the machine that later evaluations
 * read. ExpectAnswers then checks chosen calls, while AnswerAll collects an answer for each
 * declared method, so that two loads can be compared as whole lists.
 */
#include "tests/support/CaptureTest.h"

#include "macos/sources/described/assembly/Import.h"
#include "tests/support/Captures.h"

namespace testing_support {

host::Value Ascii(const std::string& text) { return host::StringValue{text, 0x0600}; }
host::Value UTF8(const std::string& text) { return host::StringValue{text, 0x08000100}; }
host::Value Raw(const std::string& bytes) { return host::StringValue{bytes, 0xFFFF}; }
host::Value NullAnswer() { return host::NullString{}; }

void CaptureTest::LoadCaptures(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const auto& name : names) paths.push_back(CapturePath(name));
    auto loaded = macos::described::LoadMachineFiles(paths);
    // A fatal assertion leaves this function alone: the machine and warnings_ stay as they were,
    // and the calling test goes on.
    ASSERT_FALSE(loaded.error) << *loaded.error;
    warnings_ = loaded.warnings;
    Load(loaded.machine);
}

void CaptureTest::ExpectAnswers(const std::vector<ExpectedAnswer>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(Eval(row.call), row.expected);
    }
}

std::vector<std::pair<std::string, host::Value>> CaptureTest::AnswerAll() {
    std::vector<std::pair<std::string, host::Value>> answers;
    for (const auto& method : Module().methods) {
        auto result = host::CallMethod(method, host::PlaceholderArguments(method));
        EXPECT_TRUE(result.value) << method.declarationText << ": " << result.error;
        // A method that fails is reported above and still gets a row, with a null string, so the
        // list keeps one row per method.
        answers.emplace_back(method.declarationText,
                             result.value.value_or(host::Value{host::NullString{}}));
    }
    for (const char* call : {"ProcessorCount(1)", "ProcessorCount(2)"}) answers.emplace_back(call, Eval(call));
    return answers;
}

}  // namespace testing_support
