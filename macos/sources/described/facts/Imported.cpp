/*
 * Tells whether a file contributed anything to the machine, by looking for a field that has left
 * its empty or default value.
 */
#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

bool StatesAnyFact(const Imported& imported) {
    const Machine& m = imported.machine;
    const IORegistryModel& io = m.ioRegistry;
    // A failed registry result counts as a fact. The stated build, warnings and identity conflicts
    // do not, so a file with only a build counts once VersionFromBuild has filled its selectors.
    return !m.gestalt.empty() || m.pageSize || m.freePages || !m.sysctlIntegers.empty() ||
           m.mpProcessors || m.currentProcessorMHz || m.maximumProcessorMHz ||
           m.minimumProcessorMHz || m.userFullName || m.userShortName || m.computerName ||
           m.hostName || m.fileSystemRoot || !m.files.empty() || !io.entries.empty() ||
           io.masterPortResult != KERN_SUCCESS || io.matchingServicesResult != KERN_SUCCESS ||
           !m.displays.empty() || m.mainDisplay != 0 || !m.renderers.empty() || m.systemFont ||
           !imported.ioKitClasses.empty();
}

}  // namespace macos::described
