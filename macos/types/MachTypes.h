// The Mach kernel's basic types and return codes, which the host interface, the I/O Kit and the
// machine model's registry speak: at the widths the 32-bit PowerPC system gives them.
#pragma once
#include <cstdint>

#include "macos/types/MacTypes.h"

namespace macos {

using kern_return_t = int;
using natural_t = UInt32;
using integer_t = SInt32;
using mach_port_t = natural_t;

constexpr kern_return_t KERN_SUCCESS = 0;
constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;
constexpr kern_return_t KERN_FAILURE = 5;

}  // namespace macos
