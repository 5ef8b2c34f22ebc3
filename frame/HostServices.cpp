// The cache slots and wrappers of the host services, and the facts agreed at load.
#include "frame/HostServices.h"

// Forwards calls to host entries that are found by name at run time. A wrapper asks its slot for
// the address; on a miss the slot goes through REALLookUpService to gResolverPPC, and without an
// address the wrapper skips the call. REALPluginMain must set gResolverPPC first: until then
// lookups give null and leave the slots empty.
double rbversion = 0.0;
// Agrees with the starting rbversion: InterfaceVersionFor(0.0) is 9 as well.
int32_t CurrentREALControlVersion = 9;
REALResolver gResolver = nullptr;
REALResolver gResolverPPC = nullptr;

void* REALLookUpService(const char* name) { return gResolverPPC ? gResolverPPC(name) : nullptr; }

// The constructor is constexpr, so the slots are initialized before any dynamic initializer runs.
HostService<RegisterModuleFn> gRegisterModuleService("PluginRegisterModule");
HostService<BuildStringFn> gBuildStringService("REALBuildString");
HostService<StringRefFn> gLockStringService("REALLockString");
HostService<StringRefFn> gUnlockStringService("REALUnlockString");
HostService<ObjectRefFn> gUnlockObjectService("REALUnlockObject");
HostService<GetStringEncodingFn> gGetStringEncodingService("REALGetStringEncoding");
HostService<SetStringEncodingFn> gSetStringEncodingService("REALSetStringEncoding");
HostService<ConvertStringFn> gConvertStringService("REALConvertString");
HostService<GetStringDataFn> gGetStringDataService("PluginGetStringData");
HostService<DisposeStringDataFn> gDisposeStringDataService("PluginDisposeStringData");
HostService<StringGetCStringFn> gStringGetCStringService("StringGetCString");
HostService<LoadGlobalMethodFn> gLoadGlobalMethodService("REALLoadGlobalMethod");

void REALRegisterModule(REALmoduleDefinition* definition) {
    if (auto fn = gRegisterModuleService.Get()) fn(definition);
}

REALstring originalREALBuildString(const char* data, int32_t count) {
    auto fn = gBuildStringService.Get();
    return fn ? fn(data, count) : nullptr;
}

void REALLockString(REALstring string) {
    if (auto fn = gLockStringService.Get()) fn(string);
}

// The address is fetched once, so the answer matches the call made; a second Get could succeed
// where the first had failed.
bool TakeStringReference(REALstring string) {
    auto fn = gLockStringService.Get();
    if (fn) fn(string);
    return fn != nullptr;
}

void REALUnlockString(REALstring string) {
    if (auto fn = gUnlockStringService.Get()) fn(string);
}

void REALUnlockObject(REALobject object) {
    if (auto fn = gUnlockObjectService.Get()) fn(object);
}

// 0 is also kREALEncodingMacRoman, so callers cannot tell a missing service from MacRoman text.
uint32_t REALGetStringEncoding(REALstring string) {
    auto fn = gGetStringEncodingService.Get();
    return fn ? fn(string) : 0;
}

void REALSetStringEncoding(REALstring string, uint32_t encoding) {
    if (auto fn = gSetStringEncodingService.Get()) fn(string, encoding);
}

REALstring REALConvertString(REALstring string, uint32_t encoding) {
    auto fn = gConvertStringService.Get();
    return fn ? fn(string, encoding) : nullptr;
}
