// The captures of real machines' output in tests/captures/, by file name (the build names the
// folder: SITQX_TEST_CAPTURES, given to this library alone).
#pragma once
#include <string>

namespace testing_support {

// The folder itself.
std::string CapturesFolder();
// A capture's path.
std::string CapturePath(const std::string& name);
// A capture's text, for the tests of the pure readers; empty when it cannot be read.
std::string CaptureText(const std::string& name);

}  // namespace testing_support
