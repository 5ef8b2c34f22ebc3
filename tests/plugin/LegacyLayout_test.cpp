// The module as hosts of interface version 9 see it: the record and rows in the legacy layout,
// compared word by word with the current rows of the same loaded copy, and every method answering
// as it does through a current host.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "macos/sources/live/LiveMachine.h"
#include "tests/support/PluginFixture.h"

namespace {
using namespace testing_support;
using Words = std::vector<host::Word>;

host::Settings HostVersion(std::optional<double> version) {
    host::Settings settings;
    settings.version = version;
    return settings;
}

// The hosts that agree on interface version 9: an old one, and one that reports no version.
struct LegacyHost {
    const char* name;
    std::optional<double> version;
};
const LegacyHost kLegacyHosts[] = {{"host 2011.4", 2011.4},
                                   {"host without a version", std::nullopt}};

Words WordsAt(host::Word address, size_t count) {
    Words words(count);
    if (count)
        std::memcpy(words.data(), reinterpret_cast<const void*>(address),
                    count * sizeof(host::Word));
    return words;
}

// Where the loaded copy holding this address starts; 0 when no loaded file holds it.
host::Word LoadBase(const void* address) {
    Dl_info where = {};
    return dladdr(address, &where) ? host::Word(where.dli_fbase) : 0;
}

// The record of a version-12 load and where that copy is loaded: every copy holds the same tables
// at the same offsets from its load address.
struct CurrentLayout {
    Words record;
    host::Word base = 0;
    std::vector<std::string> methods, constants;
};

using Answer = std::tuple<std::string, std::optional<host::Value>, std::string>;

class LegacyRegistrationTest : public PluginTest {
  protected:
    CurrentLayout LoadCurrent() {
        CurrentLayout current;
        Load(macos::Machine{}, HostVersion(2013.03));
        const host::Module& module = Module();
        current.record = module.words;
        current.base = LoadBase(module.address);
        for (const auto& method : module.methods) current.methods.push_back(method.declarationText);
        for (const auto& constant : module.constants)
            current.constants.push_back(constant.declarationText);
        return current;
    }

    // Every method of the registered module with its answer, or the host's error.
    std::vector<Answer> AnswerAll() {
        std::vector<Answer> answers;
        for (const auto& method : Module().methods) {
            auto result = host::CallMethod(method, host::PlaceholderArguments(method));
            answers.emplace_back(method.declarationText, result.value, result.error);
        }
        return answers;
    }
};

TEST_F(LegacyRegistrationTest, TheWholeModuleInTheLegacyLayout) {
    const CurrentLayout current = LoadCurrent();
    ASSERT_EQ(current.record.size(), 16u);
    ASSERT_NE(current.base, 0);
    ASSERT_FALSE(current.methods.empty());
    const size_t methodCount = current.methods.size();
    ASSERT_EQ(current.record[3], host::Word(methodCount));
    ASSERT_EQ(current.record[5], 3);
    for (const auto& legacyHost : kLegacyHosts) {
        SCOPED_TRACE(legacyHost.name);
        Load(macos::Machine{}, HostVersion(legacyHost.version));
        const host::Module& module = Module();
        ASSERT_EQ(module.layoutVersion, 9);
        ASSERT_EQ(module.words.size(), 12u);
        const host::Word base = LoadBase(module.address);
        ASSERT_NE(base, 0) << "the record handed over is the plugin's static definition";
        // This copy's own current tables, which the conversion only reads.
        const host::Word currentMethods = current.record[2] - current.base + base;
        const host::Word currentConstants = current.record[4] - current.base + base;

        const Words expectedRecord = {9,
                                      current.record[1] - current.base + base,
                                      module.words[2],
                                      host::Word(methodCount),
                                      module.words[4],
                                      3,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0};
        EXPECT_EQ(module.words, expectedRecord)
            << "the name shared, no properties, no fourth or fifth table";
        ASSERT_NE(module.words[2], 0);
        ASSERT_NE(module.words[4], 0);
        EXPECT_NE(module.words[2], currentMethods) << "new legacy method rows";
        EXPECT_NE(module.words[4], currentConstants) << "new legacy constant rows";

        // The legacy rows are the leading words of this copy's current rows, packed at the legacy
        // stride; reading them now also shows they outlive the registration.
        Words expectedMethods, expectedConstants;
        for (size_t i = 0; i < methodCount; ++i) {
            Words row = WordsAt(currentMethods + host::Word(i * 6 * sizeof(host::Word)), 4);
            expectedMethods.insert(expectedMethods.end(), row.begin(), row.end());
        }
        for (size_t i = 0; i < 3; ++i) {
            Words row = WordsAt(currentConstants + host::Word(i * 5 * sizeof(host::Word)), 3);
            expectedConstants.insert(expectedConstants.end(), row.begin(), row.end());
        }
        EXPECT_EQ(WordsAt(module.words[2], methodCount * 4), expectedMethods);
        EXPECT_EQ(WordsAt(module.words[4], 3 * 3), expectedConstants);

        // The host reads the rows at the legacy stride: row i's declaration is word 2 of
        // row-address + i * 4 words.
        std::vector<std::string> methods, constants;
        ASSERT_EQ(module.methods.size(), methodCount);
        for (size_t i = 0; i < methodCount; ++i) {
            EXPECT_EQ(module.methods[i].row, Words(expectedMethods.begin() + 4 * i,
                                                   expectedMethods.begin() + 4 * (i + 1)));
            methods.push_back(module.methods[i].declarationText);
        }
        for (const auto& constant : module.constants) constants.push_back(constant.declarationText);
        EXPECT_EQ(methods, current.methods);
        EXPECT_EQ(constants, current.constants);

        // The host reads 12 words, but the record handed over is the 16-word static definition:
        // its first 12 words are the converted record, its last 4 kept as they were.
        Words definition = WordsAt(host::Word(module.address), 16);
        EXPECT_EQ(Words(definition.begin(), definition.begin() + 12), module.words);
        EXPECT_EQ(Words(definition.begin() + 12, definition.end()), Words(4, 0));
    }
}

TEST_F(LegacyRegistrationTest, EveryMethodAnswersAsThroughACurrentHost) {
    struct Case {
        const char* name;
        macos::Machine machine;
    };
    const Case cases[] = {
        {"a machine where every query fails", macos::Machine{}},
        {"this machine, read once", macos::LiveMachine()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.machine, HostVersion(2013.03));
        const std::vector<Answer> current = AnswerAll();
        ASSERT_FALSE(current.empty());
        for (const auto& [declaration, value, error] : current)
            EXPECT_TRUE(value) << declaration << ": " << error;
        for (const auto& legacyHost : kLegacyHosts) {
            SCOPED_TRACE(legacyHost.name);
            Load(c.machine, HostVersion(legacyHost.version));
            EXPECT_EQ(AnswerAll(), current);
        }
    }
}

}  // namespace
