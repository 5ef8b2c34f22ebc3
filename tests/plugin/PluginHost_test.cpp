// The command-line host as a person uses it: its listing, its JSON, single calls, and its exit
// codes and one-line messages on misuse. It runs against this machine, and below --sysroot
// against dumps of others.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "macos/live/LiveFonts.h"

namespace {

struct Outcome {
    int status;
    std::string output;
};

// Runs plugin-host (under the emulator on a cross build) with the arguments, standard error
// joined to standard output when asked.
Outcome PluginHost(const std::string& arguments, bool withErrors = false) {
    std::string command = std::string(SITQX_EMULATOR) + " " + SITQX_PLUGIN_HOST + " " + arguments +
                          (withErrors ? " 2>&1" : " 2>/dev/null");
    Outcome run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PluginHostTest, JsonListsTheWholeModule) {
    struct Case {
        const char* arguments;
        int interfaceVersion;
    };
    const Case cases[] = {
        {"--json", 12},
        {"--json --host-version 2013.0", 11},
        {"--json --host-version 2011.4", 9},
        {"--json --host-version none", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome run = PluginHost(c.arguments);
        ASSERT_EQ(run.status, 0);
        auto json = nlohmann::json::parse(run.output);
        EXPECT_EQ(json["registered"], true);
        EXPECT_EQ(json["interfaceVersion"], c.interfaceVersion);
        EXPECT_EQ(json["reportedVersion"], c.interfaceVersion);
        EXPECT_EQ(json["module"], "SystemInformationTQX");
        EXPECT_EQ(json["methods"].size(), 59u);
        EXPECT_EQ(json["constants"].size(), 3u);
        for (const auto& method : json["methods"]) EXPECT_FALSE(method.contains("error")) << method.dump();
        EXPECT_EQ(json["methods"][51]["declaration"], "MachineID as string");
        EXPECT_EQ(json["methods"][51]["value"]["text"].get<std::string>().size(), 32u);
    }
}

TEST(PluginHostTest, SingleCalls) {
    Outcome run = PluginHost("--json OSName 'ProcessorCount(2)' 'WinProductKey(\"a\", \"b\")'");
    ASSERT_EQ(run.status, 0);
    auto calls = nlohmann::json::parse(run.output)["calls"];
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["value"], (nlohmann::json{{"text", "Mac OS X"}, {"encoding", 0x0600}, {"hex", "4d6163204f532058"}}));
    EXPECT_GE(calls[1]["value"].get<int>(), 0);
    EXPECT_TRUE(calls[2]["value"].is_null());
}

TEST(PluginHostTest, MisuseExitsTwoWithOneLine) {
    struct Case {
        const char* name;
        const char* arguments;
        int status;
        const char* mentions;
    };
    const Case cases[] = {
        {"unknown method", "NoSuchMethod", 2, "NoSuchMethod"},
        {"wrong argument count", "'ProcessorCount(1, 2)'", 2, "ProcessorCount"},
        {"unknown option", "--frobnicate", 2, "--frobnicate"},
        {"bad host version", "--host-version soon", 2, "soon"},
        {"plugin that cannot be loaded", "--plugin /nonexistent/plugin.so", 1, "/nonexistent/plugin.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = PluginHost(c.arguments, true);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.output.find(c.mentions), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("plugin-host: "), std::string::npos) << run.output;
    }
}

// Each lscpu dump answers as the machine it was taken from: the counts in every mode and the
// clocks that lscpu reports of the same files (see LiveProcessor_test.cpp for the lines), the
// type only for the PowerPC models that have one, and nothing of this machine (no font).
TEST(PluginHostTest, SysrootAnswersAsTheDumpedMachine) {
    const std::string calls =
        "ProcessorCount 'ProcessorCount(1)' 'ProcessorCount(2)' 'ProcessorCount(3)' CPUSpeed "
        "_CPUSpeedHz BusSpeed _BusSpeed _CPUCount _CurrentProcessorSpeed _MaximumProcessorSpeed "
        "_MinimumProcessorSpeed CPUBrandString _GetCPUName SystemFont";
    struct Case {
        const char* dump;
        nlohmann::json values;
    };
    const Case cases[] = {
        {"x86_64-dell_e4310",
         {4, 2, 4, 4, 2667e6, 2667e6, -1.0, -1, 4, 1199, 2667, 1199, nullptr, nullptr, nullptr}},
        {"ppc64-POWER7",
         {16, 4, 16, 16, 3000e6, 3000e6, -1.0, -1, 16, 0, 0, 0, nullptr, nullptr, nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        Outcome run = PluginHost("--json --sysroot " + std::string(SITQX_FIXTURES) + "/" + c.dump +
                                 " " + calls);
        ASSERT_EQ(run.status, 0);
        auto json = nlohmann::json::parse(run.output);
        nlohmann::json values = nlohmann::json::array();
        for (const auto& call : json["calls"])
            values.push_back(call["value"]);
        EXPECT_EQ(values, c.values);
    }
}

// The system font of this machine is the family fontconfig's own tool names, where the library
// for the plugin's architecture is installed, and no font where it is not.
TEST(PluginHostTest, SystemFontIsWhatFcMatchNames) {
    FILE* pipe = popen("fc-match -f '%{family[0]}' sans-serif 2>/dev/null", "r");
    ASSERT_TRUE(pipe);
    std::string family;
    char buffer[256];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) family.append(buffer, got);
    int status = pclose(pipe);
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library) dlclose(library);
    if (library && (status != 0 || family.empty())) GTEST_SKIP() << "fc-match is not installed";

    Outcome run = PluginHost("--json SystemFont");
    ASSERT_EQ(run.status, 0);
    auto json = nlohmann::json::parse(run.output);
    const auto& value = json["calls"][0]["value"];
    if (!library) {
        EXPECT_TRUE(value.is_null()) << value.dump();
        return;
    }
    ASSERT_TRUE(value.is_object()) << value.dump();
    EXPECT_EQ(value["text"], macos::live::MacRomanFontName(family));
    EXPECT_EQ(value["encoding"], 0);
}

}  // namespace
