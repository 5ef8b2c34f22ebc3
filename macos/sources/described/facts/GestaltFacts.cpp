/*
 * Turns a byte count or a clock rate into Gestalt answers, testing the coarsest unit before
 * anything is written.
 */
#include "macos/sources/described/facts/GestaltFacts.h"

namespace macos::described {

bool SetMemorySelectors(Machine& machine, uint64_t bytes) {
    if (bytes / (1024 * 1024) > UINT32_MAX) return false;
    if (bytes >= 1024 * 1024)
        machine.gestalt[FourCharCode("ramm")] = {SInt32(UInt32(bytes / (1024 * 1024))), noErr};
    // For 8 GiB, "ramm" becomes 8192 while these two stay unset, as 8589934592 is past 32 bits.
    for (OSType selector : {FourCharCode("ram "), FourCharCode("lram")})
        if (bytes <= UINT32_MAX) machine.gestalt[selector] = {SInt32(UInt32(bytes)), noErr};
    return true;
}

bool SetClockSelectors(Machine& machine, OSType megahertz, OSType hertz, uint64_t clockHertz) {
    // At this bound the rounding below still gives INT32_MAX, so the signed megahertz answer
    // cannot overflow.
    if (clockHertz > uint64_t(INT32_MAX) * 1000000) return false;
    // Below half a megahertz there is no megahertz figure, as on the live source.
    if (clockHertz >= 500000)
        machine.gestalt[megahertz] = {SInt32((clockHertz + 500000) / 1000000), noErr};
    if (clockHertz <= UINT32_MAX) machine.gestalt[hertz] = {SInt32(UInt32(clockHertz)), noErr};
    return true;
}

}  // namespace macos::described
