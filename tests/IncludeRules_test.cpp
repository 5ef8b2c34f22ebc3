// The layers of the tree, held to doc/layers.txt: every #include "..." line of every source file
// may only reach what its folder's row allows, and no arrow runs from a lower layer to a higher
// one (the rows of the table are themselves checked against the arrows that must never be).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
    std::string room;                  // a folder or a file, relative to the tree
    std::vector<std::string> reaches;  // what it may include besides its own room; "*": anything
};

// Whether the path is the room itself or stands below it.
bool Within(const std::string& path, const std::string& room) {
    return path == room || (path.size() > room.size() && path.compare(0, room.size(), room) == 0 &&
                            path[room.size()] == '/');
}

std::vector<Rule> ReadRules(const std::string& file) {
    std::ifstream in(file);
    std::vector<Rule> rules;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Rule rule;
        words >> rule.room;
        for (std::string word; words >> word;)
            if (word != "-") rule.reaches.push_back(word);
        rules.push_back(rule);
    }
    return rules;
}

// The row of the longest room that holds the file; null where none does.
const Rule* RuleOf(const std::vector<Rule>& rules, const std::string& file) {
    const Rule* best = nullptr;
    for (const Rule& rule : rules)
        if (Within(file, rule.room) && (!best || rule.room.size() > best->room.size())) best = &rule;
    return best;
}

bool MayInclude(const std::vector<Rule>& rules, const std::string& file, const std::string& included) {
    const Rule* rule = RuleOf(rules, file);
    if (!rule) return false;
    if (Within(included, rule->room)) return true;
    for (const std::string& reach : rule->reaches)
        if (reach == "*" || Within(included, reach)) return true;
    return false;
}

const std::vector<Rule>& Rules() {
    static const std::vector<Rule> rules = ReadRules(std::string(SITQX_SOURCE_DIR) + "/doc/layers.txt");
    return rules;
}

TEST(IncludeRulesTest, TheTableRefusesEveryArrowFromALowerLayerToAHigherOne) {
    ASSERT_FALSE(Rules().empty());
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        // The plugin's code knows the interfaces alone: no source, no host runtime, no command line.
        {"frame/StringBuild.cpp", "macos/interfaces/CoreFoundation/CoreFoundation.h", true},
        {"frame/StringBuild.cpp", "codecs/Utf8.h", true},
        {"frame/StringBuild.cpp", "macos/sources/live/LiveSource.h", false},
        {"frame/StringBuild.cpp", "macos/model/Machine.h", false},
        {"frame/StringBuild.cpp", "host/Runtime.h", false},
        {"frame/StringBuild.cpp", "sysinfo/Names.h", false},
        {"frame/ModuleTable.cpp", "sysinfo/Names.h", true},
        {"sysinfo/Names.cpp", "macos/interfaces/Carbon/Gestalt.h", true},
        {"sysinfo/Names.cpp", "macos/sources/described/assembly/Import.h", false},
        {"sysinfo/Names.cpp", "cli/Options.h", false},
        {"sysinfo/Names.cpp", "tests/support/Commands.h", false},
        {"digest/MD5.cpp", "frame/HostRecords.h", false},
        {"digest/MD5.cpp", "macos/types/MacTypes.h", false},
        // The codecs stand below everything.
        {"codecs/MacRoman.cpp", "host/Encodings.h", false},
        {"codecs/MacRoman.cpp", "macos/types/MacTypes.h", false},
        // The model knows no source and no interface; the interfaces know no source.
        {"macos/model/Machine.cpp", "macos/sources/live/LiveSource.h", false},
        {"macos/model/IORegistry.h", "macos/interfaces/libSystem/MachHost.h", false},
        {"macos/model/IORegistry.h", "macos/plist/PropertyListXML.h", true},
        {"macos/interfaces/IOKit/IOKit.cpp", "macos/model/Machine.h", true},
        {"macos/interfaces/IOKit/IOKit.cpp", "macos/sources/described/formats/IoregText.h", false},
        {"macos/plist/PropertyListXML.cpp", "macos/model/Machine.h", false},
        // The sources know the model, never the interfaces nor each other.
        {"macos/sources/live/LiveSource.cpp", "macos/model/Machine.h", true},
        {"macos/sources/live/LiveSource.cpp", "macos/interfaces/IOKit/IOKit.h", false},
        {"macos/sources/live/LiveSource.cpp", "macos/sources/described/facts/Imported.h", false},
        {"macos/sources/described/formats/IoregText.cpp", "macos/sources/live/LiveFiles.h", false},
        // A reader knows nothing of the assembly; the assembly reaches readers through the table.
        {"macos/sources/described/formats/SysctlText.cpp", "macos/sources/described/facts/PlatformEntry.h", true},
        {"macos/sources/described/formats/SysctlText.cpp", "macos/sources/described/assembly/Merge.h", false},
        {"macos/sources/described/formats/SystemReport/SystemReport.cpp", "macos/sources/described/formats/TextLines.h", true},
        {"macos/sources/described/facts/Imported.h", "macos/sources/described/formats/Formats.h", false},
        {"macos/sources/described/assembly/Import.cpp", "macos/sources/described/formats/Formats.h", true},
        {"macos/sources/described/assembly/Import.cpp", "macos/sources/described/formats/IoregText.h", false},
        // The host runtime is below the command line; the command line may reach everything.
        {"host/Registry.cpp", "cli/Options.h", false},
        {"host/Registry.cpp", "macos/sources/described/assembly/Import.h", false},
        {"cli/plugin-host.cpp", "macos/sources/described/assembly/Import.h", true},
        {"cli/plugin-host.cpp", "tests/support/Commands.h", false},
        // A file of a room no row names breaks the rules.
        {"newroom/Thing.cpp", "codecs/MacRoman.h", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " includes " + c.included);
        EXPECT_EQ(MayInclude(Rules(), c.file, c.included), c.allowed);
    }
}

TEST(IncludeRulesTest, EveryIncludeOfTheTreeKeepsToItsRow) {
    ASSERT_FALSE(Rules().empty());
    const fs::path top = SITQX_SOURCE_DIR;
    const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::vector<std::string> broken;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(top)) {
        std::string name = entry.path().filename().string();
        // Build folders and hidden ones hold no code of the tree.
        if (!entry.is_directory() || name[0] == '.' || name.rfind("build", 0) == 0) continue;
        for (const auto& item : fs::recursive_directory_iterator(entry.path())) {
            std::string extension = item.path().extension().string();
            if (!item.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            std::string file = fs::relative(item.path(), top).generic_string();
            ++files;
            if (!RuleOf(Rules(), file)) {
                broken.push_back(file + ": no row of doc/layers.txt holds it");
                continue;
            }
            std::ifstream in(item.path());
            std::string line;
            for (size_t number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (std::regex_search(line, match, include) && !MayInclude(Rules(), file, match[1]))
                    broken.push_back(file + ":" + std::to_string(number) + ": includes " +
                                     match[1].str());
            }
        }
    }
    EXPECT_GT(files, 100u);
    std::string all;
    for (const auto& line : broken) all += line + "\n";
    EXPECT_TRUE(broken.empty()) << all;
}

}  // namespace
