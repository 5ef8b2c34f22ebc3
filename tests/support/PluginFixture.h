// Tests that see the plugin as the host does: each test installs a described machine, gives the
// host its settings, loads a fresh copy of the built plugin and evaluates methods through the
// registered module. Tear-down fails the test if a host string, a string-data record, a Core
// Foundation object, a CGL object or a registry object is still alive, or a layer was misused.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/PluginLoader.h"
#include "host/Registry.h"
#include "host/Runtime.h"
#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace host {
void PrintTo(const Value& value, std::ostream* out);
}

namespace testing_support {

// A Gestalt answer that succeeds with the response, and one that fails.
macos::GestaltAnswer Answer(int64_t response);
macos::GestaltAnswer Fails(macos::OSErr result = macos::gestaltUndefSelectorErr);
// A machine with these Gestalt answers, by four-character selector.
macos::Machine WithGestalt(std::vector<std::pair<const char*, macos::GestaltAnswer>> answers);

class PluginTest : public ::testing::Test {
  protected:
    // Installs the machine, resets the host to the settings, loads a fresh copy of the plugin and
    // runs its REALPluginMain; the logs start empty afterwards.
    void Load(const macos::Machine& machine, const host::Settings& settings = {});
    // The same on the live machine, reading its files below the root ("/": this machine).
    void LoadLive(const host::Settings& settings = {}, const std::string& root = "/");
    // Loads a fresh copy of the plugin into a fresh host, on the machine in force.
    void LoadPlugin(const host::Settings& settings);
    // The registered module; fails the test when there is none.
    const host::Module& Module();
    bool Registered() const { return !modules_.empty(); }
    // Evaluates a call such as "ProcessorCount(2)"; fails the test on a host error.
    host::Value Eval(const std::string& call);
    std::vector<std::string> OSCalls() { return macos::TakeCalls(); }
    std::vector<std::string> HostLog() { return host::TakeLog(); }
    // Fails the test when anything is left alive or a layer was misused, as tear-down does; for
    // tests that load many times over.
    void ExpectNothingLeft();
    void TearDown() override;

    host::LoadedPlugin plugin_;
    std::vector<host::Module> modules_;
};

}  // namespace testing_support
