// Our host's registry as a fake that checks the plugin: it calls native functions with typed
// arguments and defaults, and records a method that gives back a reference to a string argument
// it does not own.
#include "host/Registry.h"

#include <gtest/gtest.h>

#include "frame/HostRecords.h"
#include "host/HostStrings.h"
#include "host/Runtime.h"

namespace {

int32_t LengthOf(REALstring text, int32_t extra) {
    return int32_t(host::StringBytes(text).size()) + extra;
}

REALstring GivesBackItsArgument(REALstring text) {
    host::Release(text);
    return nullptr;
}

#define ROW(function, declaration) \
    { reinterpret_cast<REALproc>(function), nullptr, declaration, 4, 0, 0 }

REALmethodDefinition gRows[] = {
    ROW(LengthOf, "LengthOf(text as string, extra as integer = 10) as integer"),
    ROW(GivesBackItsArgument, "Greedy(text as string) as string"),
};

REALmoduleDefinition gModule = {12, "Probe", gRows, 2, nullptr, 0, nullptr, 0,
                                nullptr, 0, nullptr, 0, {0, 0, 0, 0}};

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host::Reset({});
        host::TakeModule(&gModule, 12);
        module_ = host::RegisteredModules().at(0);
    }
    void TearDown() override { EXPECT_EQ(host::LiveStrings(), std::vector<std::string>{}); }
    host::Module module_;
};

TEST_F(RegistryTest, CallsWithTypedArgumentsAndDefaults) {
    EXPECT_EQ(host::Evaluate(module_, "LengthOf(\"abc\")").value, std::optional<host::Value>(int32_t(13)));
    EXPECT_EQ(host::Evaluate(module_, "lengthof(\"abc\", -3)").value, std::optional<host::Value>(int32_t(0)));
    EXPECT_EQ(host::Evaluate(module_, "LengthOf(\"\", 1)").value, std::optional<host::Value>(int32_t(1)))
        << "the empty string is the null handle";
    EXPECT_FALSE(host::Evaluate(module_, "LengthOf(1)").value) << "an integer is no string";
    EXPECT_FALSE(host::Evaluate(module_, "LengthOf(\"a\", 4294967296)").value) << "too large for an integer";
    EXPECT_FALSE(host::Evaluate(module_, "LengthOf").value) << "a parameter without a default";
    EXPECT_EQ(host::TakeMisuses(), std::vector<std::string>{});
}

TEST_F(RegistryTest, MethodGivingBackItsArgumentIsRecorded) {
    EXPECT_EQ(host::Evaluate(module_, "Greedy(\"abc\")").value, std::optional<host::Value>(host::NullString{}));
    EXPECT_EQ(host::TakeMisuses(),
              std::vector<std::string>{"Greedy gave back or kept a reference to a string argument"});
}

}  // namespace
