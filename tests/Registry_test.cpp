// Our host's registry as a fake that checks the plugin: it calls native functions with typed
// arguments and defaults, records a method that gives back a reference to a string argument it
// does not own, and records a registration it could not read as meant.
#include "host/Registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "frame/HostRecords.h"
#include "host/HostStrings.h"
#include "host/Runtime.h"

namespace {

// The sum shows which arguments arrived: "abc" gives 3 bytes, so a result of 13 means that extra
// was filled with its default of 10. A null text counts as 0 bytes.
int32_t LengthOf(REALstring text, int32_t extra) {
    return int32_t(host::StringBytes(text).size()) + extra;
}

// Breaks the ownership rule on purpose: a string argument is lent for the call, yet this releases
// it without having taken a reference. The null result keeps the return value itself blameless, so
// the one thing left to record is the lost reference.
REALstring GivesBackItsArgument(REALstring text) {
    host::Release(text);
    return nullptr;
}

// Fills a method row in field order: the function cast to the generic pointer type, word 1 null,
// the declaration, row kind 4, and two closing words of 0. The registration cases below spoil
// these fields one at a time. The cast drops the signature, so the declaration text has to agree
// with the function by hand.
#define ROW(function, declaration) \
    { reinterpret_cast<REALproc>(function), nullptr, declaration, 4, 0, 0 }

REALmethodDefinition gRows[] = {
    ROW(LengthOf, "LengthOf(text as string, extra as integer = 10) as integer"),
    ROW(GivesBackItsArgument, "Greedy(text as string) as string"),
};

// Five tables follow the name, each as an address and a row count, and an absent table is null
// with 0 rows. The 2 must match the length of gRows. Counted from 0, the version and name are
// words 0 and 1, the tables words 2 to 11, and the closing zeros words 12 to 15.
REALmoduleDefinition gModule = {12, "Probe", gRows, 2, nullptr, 0, nullptr, 0,
                                nullptr, 0, nullptr, 0, {0, 0, 0, 0}};

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first, so that the module taken next is the one at index 0. If it was
        // not registered, at(0) throws and the test fails here instead of running on an empty
        // module.
        host::Reset({});
        host::TakeModule(&gModule, 12);
        module_ = host::RegisteredModules().at(0);
    }
    // Runs after each test of the fixture, so calls that fail to evaluate and the call that gives
    // back its argument must also leave no string alive.
    void TearDown() override { EXPECT_EQ(host::LiveStrings(), std::vector<std::string>{}); }
    host::Module module_;
};

TEST_F(RegistryTest, CallsWithTypedArgumentsAndDefaults) {
    EXPECT_EQ(host::Evaluate(module_, "LengthOf(\"abc\")").value, std::optional<host::Value>(int32_t(13)));
    // The name is matched without regard to case, and the explicit -3 replaces the default: 3 + -3
    // = 0.
    EXPECT_EQ(host::Evaluate(module_, "lengthof(\"abc\", -3)").value, std::optional<host::Value>(int32_t(0)));
    EXPECT_EQ(host::Evaluate(module_, "LengthOf(\"\", 1)").value, std::optional<host::Value>(int32_t(1)))
        << "the empty string is the null handle";
    EXPECT_FALSE(host::Evaluate(module_, "LengthOf(1)").value) << "an integer is no string";
    // 4294967296 is 2^32, which would wrap to 0 in 32 bits and give the plausible answer 1. The
    // call must yield no value instead.
    EXPECT_FALSE(host::Evaluate(module_, "LengthOf(\"a\", 4294967296)").value) << "too large for an integer";
    EXPECT_FALSE(host::Evaluate(module_, "LengthOf").value) << "a parameter without a default";
    // The three refused calls are errors in the expression, not in the plugin, so they leave no
    // misuse behind.
    EXPECT_EQ(host::TakeMisuses(), std::vector<std::string>{});
}

TEST_F(RegistryTest, MethodGivingBackItsArgumentIsRecorded) {
    // The call still yields a value, the null string, which differs from the empty optional of a
    // refused call. Misuse is reported beside the result and does not replace it.
    EXPECT_EQ(host::Evaluate(module_, "Greedy(\"abc\")").value, std::optional<host::Value>(host::NullString{}));
    EXPECT_EQ(host::TakeMisuses(),
              std::vector<std::string>{"Greedy gave back or kept a reference to a string argument"});
}

TEST(RegistrationTest, MalformedRegistrationsAreMisuse) {
    struct Case {
        const char* name;
        // Changes one detail of an otherwise well-formed module, its method rows or its constants,
        // so that the expected list names just that detail.
        std::function<void(REALmoduleDefinition&, REALmethodDefinition*, REALconstant*)> spoil;
        int32_t hostVersion;
        std::vector<std::string> misuses;
    };
    // Messages count tables and rows from 1: rows[0] is reported as method row 1, and the
    // constants are table 2. Clearing the constants' address leaves their count at 1, hence "1
    // rows at null", while a count of -1 is reported although that table has no address anyway.
    const Case cases[] = {
        {"a well-formed module", [](auto&, auto*, auto*) {}, 12, {}},
        {"a version word the host does not read", [](auto& m, auto*, auto*) { m.version = 11; }, 12,
         {"module \"Probe\" registered with version word 11, not 12"}},
        {"rows without an address", [](auto& m, auto*, auto*) { m.constants = nullptr; }, 12,
         {"module \"Probe\": table 2 has 1 rows at null"}},
        {"a negative row count", [](auto& m, auto*, auto*) { m.propertyCount = -1; }, 12,
         {"module \"Probe\": table 3 has -1 rows at null"}},
        {"a reserved word set", [](auto& m, auto*, auto*) { m.reserved[3] = 1; }, 12,
         {"module \"Probe\": words 12 to 15 are not 0"}},
        {"no native function", [](auto&, auto* rows, auto*) { rows[0].function = nullptr; }, 12,
         {"module \"Probe\", method row 1: no native function"}},
        {"word 1 set", [](auto&, auto* rows, auto*) { rows[1].unused = reinterpret_cast<REALproc>(&LengthOf); },
         12, {"module \"Probe\", method row 2: word 1 is not null"}},
        {"an unparsable declaration", [](auto&, auto* rows, auto*) { rows[0].declaration = "LengthOf as"; }, 12,
         {"module \"Probe\", method row 1: cannot parse \"LengthOf as\""}},
        {"no declaration", [](auto&, auto* rows, auto*) { rows[1].declaration = nullptr; }, 12,
         {"module \"Probe\", method row 2: no declaration"}},
        {"another row kind", [](auto&, auto* rows, auto*) { rows[0].flags = 5; }, 12,
         {"module \"Probe\", method row 1: row kind 5, not 4"}},
        {"a last method word set", [](auto&, auto* rows, auto*) { rows[0].reserved2 = 9; }, 12,
         {"module \"Probe\", method row 1: its last words are not 0"}},
        {"an unparsable constant", [](auto&, auto*, auto* constants) { constants[0].declaration = "k = "; }, 12,
         {"module \"Probe\", constant row 1: cannot parse \"k = \""}},
        {"a constant word set", [](auto&, auto*, auto* constants) { constants[0].reserved[0] = 1; }, 12,
         {"module \"Probe\", constant row 1: its last words are not 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew on each pass, because spoil writes into the rows, constants and module.
        // Shared tables would carry one case's damage into the next.
        REALmethodDefinition rows[] = {
            ROW(LengthOf, "LengthOf(text as string, extra as integer = 10) as integer"),
            ROW(GivesBackItsArgument, "Greedy(text as string) as string"),
        };
        REALconstant constants[] = {{"kOne = 1", {0, 0, 0, 0}}};
        REALmoduleDefinition module = {12, "Probe", rows, 2, constants, 1, nullptr, 0, nullptr, 0, nullptr, 0,
                                       {0, 0, 0, 0}};
        c.spoil(module, rows, constants);
        // Clears what the previous case registered and recorded before this module is taken, so
        // the list compared below belongs to this case alone.
        host::Reset({});
        host::TakeModule(&module, c.hostVersion);
        EXPECT_EQ(host::TakeMisuses(), c.misuses);
    }
}

}  // namespace
