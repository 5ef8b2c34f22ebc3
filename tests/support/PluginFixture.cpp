/*
 * Puts a machine model in force, loads the built plugin into a reset host and evaluates calls on
 * the module it registers. Load and LoadLive differ only in the machine they install; both end in
 * LoadPlugin, which fills plugin_ and modules_. Eval reaches the plugin through Module(), so a
 * load has to come first.
 */
#include "tests/support/PluginFixture.h"

#include "host/StringData.h"
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"
#include "macos/interfaces/IOKit/IOKit.h"
#include "macos/interfaces/OpenGL/OpenGL.h"
#include "macos/sources/live/LiveMachine.h"

namespace host {
// GoogleTest finds this by argument-dependent lookup, hence its place in namespace host.
void PrintTo(const Value& value, std::ostream* out) { *out << ValueText(value); }
}  // namespace host

namespace testing_support {

macos::GestaltAnswer Answer(int64_t response) {
    // Going through uint32_t keeps the low 32 bits: 0x80000000 becomes -2147483648.
    return {macos::SInt32(uint32_t(response)), macos::noErr};
}

macos::GestaltAnswer Fails(macos::OSErr result) { return {0, result}; }

macos::Machine WithGestalt(std::vector<std::pair<const char*, macos::GestaltAnswer>> answers) {
    macos::Machine machine;
    for (const auto& [selector, answer] : answers) {
        char code[5] = {};
        // The zeroed fifth byte ends the string; a selector shorter than four characters leaves
        // zero bytes, a longer one is cut.
        for (int i = 0; i < 4 && selector[i]; ++i) code[i] = selector[i];
        machine.gestalt[macos::FourCharCode(code)] = answer;
    }
    return machine;
}

void PluginTest::Load(const macos::Machine& machine, const host::Settings& settings) {
    macos::InstallMachine(machine);
    LoadPlugin(settings);
}

void PluginTest::LoadLive(const host::Settings& settings, const std::string& root) {
    macos::InstallLiveMachine(root);
    LoadPlugin(settings);
}

void PluginTest::LoadPlugin(const host::Settings& settings) {
    host::Reset(settings);
    std::string error;
    auto plugin = host::LoadPlugin(SITQX_PLUGIN_PATH, true, error);
    // A failed assertion leaves only this function: the calling test runs on, with modules_ as it
    // was before.
    ASSERT_TRUE(plugin) << error;
    plugin_ = *plugin;
    host::RunPluginMain(plugin_);
    modules_ = host::RegisteredModules();
    // Drops what loading logged, so a test sees only its own calls.
    macos::TakeCalls();
    macos::TakeFileReads();
    host::TakeLog();
}

const host::Module& PluginTest::Module() {
    // Static, so the returned reference stays valid when nothing was registered.
    static const host::Module kNone;
    EXPECT_EQ(modules_.size(), 1u) << "the plugin registers exactly one module";
    return modules_.empty() ? kNone : modules_.front();
}

host::Value PluginTest::Eval(const std::string& call) {
    auto result = host::Evaluate(Module(), call);
    EXPECT_TRUE(result.value) << call << ": " << result.error;
    // Unpacked by hand: value_or on an optional variant draws a false maybe-uninitialized warning
    // from GCC in optimised sanitizer builds.
    if (result.value) return *result.value;
    return host::NullString{};
}

void PluginTest::TearDown() { ExpectNothingLeft(); }

void PluginTest::ExpectNothingLeft() {
    // Expectations, not assertions: one leftover doesn't hide the others.
    EXPECT_EQ(host::LiveStrings(), std::vector<std::string>{}) << "host strings left alive";
    EXPECT_EQ(macos::LiveCFObjects(), std::vector<std::string>{}) << "Core Foundation objects left alive";
    EXPECT_EQ(macos::TakeCFMisuses(), std::vector<std::string>{}) << "Core Foundation misused";
    EXPECT_EQ(macos::LiveGLObjects(), std::vector<std::string>{}) << "pixel formats or contexts left alive";
    EXPECT_EQ(macos::TakeGLMisuses(), std::vector<std::string>{}) << "CGL misused";
    EXPECT_EQ(macos::LiveIOObjects(), std::vector<std::string>{}) << "registry objects left alive";
    EXPECT_EQ(macos::TakeIOMisuses(), std::vector<std::string>{}) << "I/O Kit misused";
    EXPECT_TRUE(host::LiveStringData().empty()) << "string data records left undisposed";
    EXPECT_EQ(host::TakeMisuses(), std::vector<std::string>{}) << "host services misused";
}

}  // namespace testing_support
