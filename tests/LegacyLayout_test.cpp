// FixModule and FixProperties on small synthetic definitions, compared word by word: every row word
// is a distinct sentinel, so a word taken from the wrong row, table or offset shows.
#include "frame/LegacyLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "frame/ClearMemory.h"
#include "frame/HostServices.h"
#include "macos/model/CallLog.h"

// The sanitizer runtime's count of live heap bytes; absent from the other builds.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {
using Words = std::vector<REALword>;

// Live heap bytes where the sanitizer runtime counts them, else 0.
size_t HeapHeld() {
    return __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes() : 0;
}

// The five tables in record order, with their row widths in words, current and legacy.
struct Table {
    const char* name;
    int currentWords;
    int legacyWords;
};
const Table kTables[] = {
    {"methods", 6, 4},      {"constants", 5, 3},   {"properties", 12, 10},
    {"fourth table", 6, 4}, {"fifth table", 7, 5},
};
constexpr int kTableCount = 5;
const char kName[] = "Synthetic";

REALword Address(const void* p) { return REALword(reinterpret_cast<intptr_t>(p)); }

// A definition in the current layout. Table t's rows hold the sentinel words t.r.w; words 12 to 15
// hold sentinels too, which no legacy word may take.
class Definition {
  public:
    Definition() : words_(16, 0) {
        words_[0] = 12;
        words_[1] = Address(kName);
        for (int i = 12; i < 16; ++i) words_[i] = REALword(0x5E000000 + i);
    }
    // Gives table t `rows` rows of sentinels at a real address, or a null address when rows is
    // negative, and the count word `count`.
    Definition& With(int t, int rows, REALword count) {
        rows_[t].clear();
        for (int r = 0; r < rows; ++r)
            for (int w = 0; w < kTables[t].currentWords; ++w) rows_[t].push_back(Sentinel(t, r, w));
        words_[2 + 2 * t] = rows < 0 ? 0 : Address(rows_[t].data());
        words_[3 + 2 * t] = count;
        return *this;
    }
    Definition& WithRows(int t, int rows) { return With(t, rows, rows); }
    const REALmoduleDefinition* Get() {
        static_assert(sizeof record_ == 16 * sizeof(REALword));
        std::memcpy(&record_, words_.data(), sizeof record_);
        return &record_;
    }
    const Words& RecordWords() const { return words_; }
    // The legacy rows table t should become: the leading words of each of its first `count` rows.
    Words LegacyRows(int t, int count) const {
        Words expected;
        for (int r = 0; r < count; ++r)
            for (int w = 0; w < kTables[t].legacyWords; ++w) expected.push_back(Sentinel(t, r, w));
        return expected;
    }
    static REALword Sentinel(int t, int r, int w) {
        return REALword(0x10000 * (t + 1) + 0x100 * r + w + 1);
    }

  private:
    Words words_;
    Words rows_[kTableCount];
    REALmoduleDefinition record_ = {};
};

struct FreeLegacyRecord {
    void operator()(REALlegacyModuleDefinition* record) const {
        FreeMemoryNow(record->methods);
        FreeMemoryNow(record->constants);
        FreeMemoryNow(record->properties);
        FreeMemoryNow(record->fourthTable);
        FreeMemoryNow(record->fifthTable);
        FreeMemoryNow(record);
    }
};
using LegacyRecord = std::unique_ptr<REALlegacyModuleDefinition, FreeLegacyRecord>;

Words RecordWords(const REALlegacyModuleDefinition* record) {
    static_assert(sizeof *record == 12 * sizeof(REALword));
    Words words(12);
    std::memcpy(words.data(), record, sizeof *record);
    return words;
}

Words WordsAt(REALword address, size_t count) {
    Words words(count);
    if (count)
        std::memcpy(words.data(), reinterpret_cast<const void*>(address), count * sizeof(REALword));
    return words;
}

// The legacy record expected for a definition: the version, the name, and each table's count;
// table addresses are taken from the converted record, which the caller checks separately.
Words ExpectedRecord(const Words& definition, const Words& converted) {
    Words expected(definition.begin(), definition.begin() + 12);
    expected[0] = 9;
    for (int t = 0; t < kTableCount; ++t) expected[2 + 2 * t] = converted[2 + 2 * t];
    return expected;
}

class LegacyLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override { CurrentREALControlVersion = 9; }
    void TearDown() override { CurrentREALControlVersion = saved_; }
    int32_t saved_ = CurrentREALControlVersion;
};

TEST_F(LegacyLayoutTest, EveryTableKeepsTheLeadingWordsOfEachRow) {
    const int rows[kTableCount] = {3, 2, 2, 1, 4};
    Definition definition;
    for (int t = 0; t < kTableCount; ++t) definition.WithRows(t, rows[t]);
    const Words before = definition.RecordWords();
    const REALmoduleDefinition* current = definition.Get();

    LegacyRecord legacy(FixModule(current));
    ASSERT_TRUE(legacy);
    Words words = RecordWords(legacy.get());
    EXPECT_EQ(words, ExpectedRecord(before, words))
        << "word 0 is the agreed version, not the record's 12";
    for (int t = 0; t < kTableCount; ++t) {
        SCOPED_TRACE(kTables[t].name);
        REALword address = words[2 + 2 * t];
        ASSERT_NE(address, 0);
        EXPECT_NE(address, before[2 + 2 * t]) << "a new table, not the current rows";
        for (int other = 0; other < t; ++other) EXPECT_NE(address, words[2 + 2 * other]);
        EXPECT_EQ(WordsAt(address, size_t(rows[t] * kTables[t].legacyWords)),
                  definition.LegacyRows(t, rows[t]));
    }
    EXPECT_EQ(WordsAt(Address(current), 16), before) << "the definition is only read";
}

TEST_F(LegacyLayoutTest, TablesWithoutRowsGetANullAddressAndKeepTheirCount) {
    struct Case {
        const char* name;
        int rows;  // negative: a null address
        REALword count;
        int copied;  // negative: a null legacy address
    };
    const Case cases[] = {
        {"an address and a count of 0", 2, 0, -1},
        {"a null address and a count of 5", -1, 5, -1},
        {"a negative count copies nothing", 2, -3, -1},
        {"the lowest count", 2, INT32_MIN, -1},
        {"a null address and a count of 0", -1, 0, -1},
        {"a count below the rows present copies that many", 3, 1, 1},
        {"one row", 1, 1, 1},
    };
    for (const auto& c : cases) {
        for (int t = 0; t < kTableCount; ++t) {
            SCOPED_TRACE(std::string(c.name) + ", " + kTables[t].name);
            Definition definition;
            definition.With(t, c.rows, c.count);
            LegacyRecord legacy(FixModule(definition.Get()));
            ASSERT_TRUE(legacy);
            Words words = RecordWords(legacy.get());
            // Every other table is null with count 0 and stays so: the record is zero-filled.
            Words expected = ExpectedRecord(definition.RecordWords(), Words(12, 0));
            if (c.copied >= 0) expected[2 + 2 * t] = words[2 + 2 * t];
            EXPECT_EQ(words, expected);
            if (c.copied >= 0) {
                ASSERT_NE(words[2 + 2 * t], 0);
                EXPECT_EQ(WordsAt(words[2 + 2 * t], size_t(c.copied * kTables[t].legacyWords)),
                          definition.LegacyRows(t, c.copied));
            }
        }
    }
}

TEST_F(LegacyLayoutTest, FixPropertiesTakesTenOfTwelveWords) {
    struct Case {
        const char* name;
        int rows;
        int32_t count;
        int copied;  // negative: null
    };
    const Case cases[] = {
        {"two rows", 2, 2, 2},
        {"count 0", 2, 0, -1},
        {"null rows", -1, 5, -1},
        {"negative count", 2, -1, -1},
    };
    const int properties = 2;  // the property table's place in kTables
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Definition definition;
        definition.With(properties, c.rows, c.count);
        const REALmoduleDefinition* current = definition.Get();
        std::unique_ptr<REALlegacyProperty, void (*)(void*)> legacy(
            FixProperties(current->properties, c.count), &FreeMemoryNow);
        if (c.copied < 0) {
            EXPECT_EQ(legacy, nullptr);
            continue;
        }
        ASSERT_NE(legacy, nullptr);
        EXPECT_EQ(WordsAt(Address(legacy.get()), size_t(c.copied) * 10),
                  definition.LegacyRows(properties, c.copied));
    }
}

// A count whose legacy table reaches 2^31 bytes is refused by AllocateClearMemory; the rows behind
// it are never read. Whichever table fails, no record comes back and every block already taken
// is given back: the sanitizer runtime's heap count shows it where there is one, and the leak
// check at exit on that leg backs it.
TEST_F(LegacyLayoutTest, AFailedAllocationGivesNoRecordAndKeepsNothing) {
    const size_t legacyBytes[kTableCount] = {
        sizeof(REALlegacyMethodDefinition), sizeof(REALlegacyConstant), sizeof(REALlegacyProperty),
        sizeof(REALlegacyFourthTableRow), sizeof(REALlegacyFifthTableRow)};
    for (int failing = 0; failing < kTableCount; ++failing) {
        SCOPED_TRACE(kTables[failing].name);
        const int64_t limit = int64_t(1) << 31;
        const int64_t count =
            (limit + int64_t(legacyBytes[failing]) - 1) / int64_t(legacyBytes[failing]);
        ASSERT_LE(count, INT32_MAX);
        Definition definition;
        for (int t = 0; t < kTableCount; ++t) definition.WithRows(t, 2);
        definition.With(failing, 2, REALword(count));
        const REALmoduleDefinition* current = definition.Get();

        // The call log is off while the heap is measured: its lines are not the conversion's.
        macos::SetCallLog(false);
        const size_t heldBefore = HeapHeld();
        LegacyRecord legacy(FixModule(current));
        const size_t heldAfter = HeapHeld();
        macos::SetCallLog(true);
        EXPECT_EQ(legacy, nullptr);
        EXPECT_EQ(heldAfter, heldBefore) << "blocks left allocated by the failed conversion";
    }
    Definition definition;
    definition.With(2, 2, REALword(int64_t(1) << 27));
    std::unique_ptr<REALlegacyProperty, void (*)(void*)> properties(
        FixProperties(definition.Get()->properties, int32_t(1) << 27), &FreeMemoryNow);
    EXPECT_EQ(properties, nullptr) << "2^27 property rows of 10 words";
}

}  // namespace
