// A global operator new for the plugin tests that can be told to fail every allocation made from
// the code of one loaded plugin, as a heap without room would, while the host and the test go on
// allocating. Disarmed it costs one atomic load per allocation.
#pragma once

namespace testing_support {

// While alive, operator new throws std::bad_alloc when called from the code object that holds
// `inPlugin` (any address inside the loaded plugin, such as its REALPluginMain).
class FailingNewInPlugin {
  public:
    explicit FailingNewInPlugin(const void* inPlugin);
    ~FailingNewInPlugin();
    FailingNewInPlugin(const FailingNewInPlugin&) = delete;
    FailingNewInPlugin& operator=(const FailingNewInPlugin&) = delete;
    // How many allocations were refused.
    static int Refused();
};

}  // namespace testing_support
