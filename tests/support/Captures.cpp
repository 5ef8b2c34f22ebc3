/*
 * Turns a capture's file name into its path in the captures folder, and reads its text through
 * ReadFile.
 */
#include "tests/support/Captures.h"

#include "tests/support/Files.h"

namespace testing_support {

std::string CapturesFolder() { return SITQX_TEST_CAPTURES; }

std::string CapturePath(const std::string& name) { return CapturesFolder() + "/" + name; }

std::string CaptureText(const std::string& name) { return ReadFile(CapturePath(name)); }

}  // namespace testing_support
