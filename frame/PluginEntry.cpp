// The one exported entry: binds the resolvers, agrees on the interface version with the host,
// and registers the module in the layout that version reads.
#include "frame/PluginEntry.h"

#include <cstring>

#include "frame/ClearMemory.h"
#include "frame/LegacyLayout.h"
#include "frame/ModuleTable.h"

namespace {
typedef void (*RegisterPluginVersionFn)(int32_t);
typedef double (*GetRBVersionFn)();

void MyPluginStart() {}
void MyPluginEnde() {}
}  // namespace

int32_t InterfaceVersionFor(double hostVersion) {
    if (hostVersion >= 2013.03) return 12;
    if (hostVersion >= 2013.0) return 11;
    if (hostVersion >= 2012.0) return 10;
    return 9;
}

extern "C" void REALPluginMain(REALResolver resolver) {
    gResolver = resolver;
    // A host that offers no second-stage resolver gets nothing bound and nothing registered.
    if (!gResolver) return;
    gResolverPPC = reinterpret_cast<REALResolver>(gResolver("ResolverPPC"));
    if (!gResolverPPC) return;

    auto registerPluginVersion =
        reinterpret_cast<RegisterPluginVersionFn>(gResolverPPC("RegisterPluginVersion"));
    if (auto getRBVersion = reinterpret_cast<GetRBVersionFn>(gResolverPPC("REALGetRBVersion")))
        rbversion = getRBVersion();
    CurrentREALControlVersion = InterfaceVersionFor(rbversion);
    // A host without "RegisterPluginVersion" is not told the version; the module still registers.
    if (registerPluginVersion) registerPluginVersion(CurrentREALControlVersion);
    PluginEntry();
}

void PluginEntry() {
    MyPluginStart();
    MyREALRegisterModule(&SystemInformationTQXModule);
    MyPluginEnde();
}

void MyREALRegisterModule(REALmoduleDefinition* definition) {
    int32_t version = CurrentREALControlVersion;
    if (version > 9) {
        definition->version = version;
        REALRegisterModule(definition);
        return;
    }
    // Hosts of interface version 9 read the first 12 words of the record, in the legacy layout;
    // words 12 to 15 keep their values. The converted row tables stay allocated for the life of
    // the process: the host reads them through the record from now on.
    static_assert(sizeof(REALlegacyModuleDefinition) <= sizeof(REALmoduleDefinition),
                  "the legacy record is the leading words of the definition");
    REALlegacyModuleDefinition* legacy = FixModule(definition);
    // Without memory for the conversion the module is not registered: the host gets no record
    // rather than one it would misread, and the definition is left as it was.
    if (!legacy) return;
    std::memcpy(definition, legacy, sizeof(REALlegacyModuleDefinition));
    REALRegisterModule(definition);
    FreeMemoryNow(legacy);
}
