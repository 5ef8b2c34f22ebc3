// A broken plugin for the command-line host's tests: its REALPluginMain is a data object, not a
// function, so a host that called it would jump into data.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) const uint32_t REALPluginMain[4] = {0, 0, 0, 0};
