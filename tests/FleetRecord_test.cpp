// The messages of a fleet's worker pipe: every record and count comes back as it was sent, byte
// for byte, whatever the bytes; a message cut anywhere is incomplete, never misread; a message
// whose counts lie is broken, never read past its end.
#include "cli/FleetRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cli::EncodeFleetMessage;
using cli::FleetMessage;
using cli::FleetRecord;
using cli::FleetUnitDone;
using cli::Taken;
using cli::TakeFleetMessage;

FleetRecord Hostile() {
    FleetRecord record;
    record.name = std::string("fleet/a\0b\x1b[2J\xff", 13);
    record.files = {"fleet/a/x.txt", "", std::string(300, '\n')};
    record.cells = {std::string("Macmini3,1"), std::nullopt, std::string()};
    record.calls = {R"({"call":"MacModel"})", "{}", "{}"};
    record.warnings = {"fleet/a/x.txt:3: a line", std::string("\0", 1)};
    record.serial = "YM9034YS19X";
    record.machineID = "F681C6ED7158787DEFD4C49ADB60809B";
    record.meaninglessID = true;
    record.faults = {"host string s3 left alive"};
    return record;
}

TEST(FleetRecordTest, MessagesComeBackAsSent) {
    FleetUnitDone failed{3, 2, 1, 4, std::string("fleet/b: cannot be read")};
    struct Case {
        const char* name;
        FleetMessage message;
    };
    const Case cases[] = {
        {"an empty record", FleetRecord{}},
        {"a record of every kind of byte", Hostile()},
        {"a failed record", [] { FleetRecord r; r.failed = true; r.warnings = {"why"}; return r; }()},
        {"counts of a unit", FleetUnitDone{10, 0, 0, 1, std::nullopt}},
        {"a unit that could not be read", failed},
        {"counts beyond 32 bits", FleetUnitDone{1ull << 40, 0, 0, 0, std::string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = EncodeFleetMessage(c.message);
        // Two in a row, as a pipe delivers them.
        bytes += bytes;
        size_t at = 0;
        for (int i = 0; i < 2; ++i) {
            FleetMessage back;
            ASSERT_EQ(TakeFleetMessage(bytes, at, back), Taken::kMessage);
            EXPECT_TRUE(back == c.message);
        }
        EXPECT_EQ(at, bytes.size());
    }
}

TEST(FleetRecordTest, AMessageCutAnywhereIsIncomplete) {
    const std::string whole = EncodeFleetMessage(Hostile());
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        size_t at = 0;
        FleetMessage message;
        ASSERT_EQ(TakeFleetMessage(whole.substr(0, size), at, message), Taken::kIncomplete);
        EXPECT_EQ(at, 0u);
    }
}

// The length is kept and the body changed: what a broken worker could send.
std::string WithBody(const std::string& body) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += char((body.size() >> (8 * i)) & 0xFF);
    return out + body;
}

TEST(FleetRecordTest, BrokenMessagesAreRefused) {
    std::string unit = EncodeFleetMessage(FleetUnitDone{}).substr(4);
    std::string record = EncodeFleetMessage(FleetRecord{}).substr(4);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"an empty message", std::string(4, '\0')},
        {"longer than any message", std::string("\xff\xff\xff\xff", 4) + "U"},
        {"an unknown kind", WithBody("X" + unit.substr(1))},
        {"bytes left over", WithBody(unit + "z")},
        {"a count of texts past the end", WithBody("M" + std::string("\0\0\0\0", 4) + "\xff\xff\xff\x0f")},
        {"a text longer than the message", WithBody("M" + std::string("\xff\0\0\0", 4) + "ab")},
        {"a flag neither 0 nor 1", WithBody(record.substr(0, record.size() - 1) + "\x02")},
        {"counts cut short", WithBody(unit.substr(0, 9))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t at = 0;
        FleetMessage message;
        EXPECT_EQ(TakeFleetMessage(c.bytes, at, message), Taken::kBroken);
        EXPECT_EQ(at, 0u);
    }
}

}  // namespace
