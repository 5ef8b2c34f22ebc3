// How many rounds a heavy test runs: all of them on the native build, an eighth (at least one)
// where every instruction is slow, under the emulator or a sanitizer. The build says which leg
// it is (SITQX_SLOW_LEG, from tests/CMakeLists.txt).
#pragma once

#ifndef SITQX_SLOW_LEG
#define SITQX_SLOW_LEG 0
#endif

namespace testing_support {

constexpr bool kSlowLeg = SITQX_SLOW_LEG != 0;

constexpr int Rounds(int full) { return kSlowLeg ? (full / 8 > 0 ? full / 8 : 1) : full; }

}  // namespace testing_support
