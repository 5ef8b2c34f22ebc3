// The facts a test expects, written by hand as a machine file, in the form WriteMachineFile gives
// them, so a reader's whole result compares as one text.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "macos/sources/described/formats/MachineFile.h"

namespace testing_support {

inline std::string ExpectedMachine(const char* machineFile) {
    macos::described::Imported expected = macos::described::ReadMachineFile(machineFile);
    EXPECT_FALSE(expected.error) << expected.error->message;
    return macos::described::WriteMachineFile(expected.machine);
}

}  // namespace testing_support
