// How the plugin reaches the host: the two resolvers, the facts agreed at load, and one wrapper
// per host service. Every service is bound lazily by name through the second-stage resolver and
// kept in one cache slot for the life of the process; a slot is filled only by a successful
// lookup, so while the host lacks a service every call asks again.
#pragma once
#include <atomic>
#include <cstdint>

#include "frame/HostRecords.h"

typedef void* (*REALResolver)(const char* entryName);

// The host version reported by "REALGetRBVersion" at load; 0.0 when the host has no such service.
// Written once by REALPluginMain, before the module is registered and so before any native
// function can run.
extern double rbversion;
// The plugin interface version agreed at load, 9 to 12; written once, like rbversion.
extern int32_t CurrentREALControlVersion;

// The first-stage resolver handed to REALPluginMain, and the second-stage one it answers for
// "ResolverPPC"; null until load, and gResolverPPC stays null when the host lacks it.
extern REALResolver gResolver;
extern REALResolver gResolverPPC;

// Looks a host entry up through gResolverPPC; null when the host lacks it.
void* REALLookUpService(const char* name);

// One host service's cache slot.
template <typename Fn>
class HostService {
  public:
    explicit constexpr HostService(const char* name) : name_(name), slot_(nullptr) {}
    // The service's address, looked up on first use; null while the host lacks it.
    Fn Get() {
        Fn fn = slot_.load(std::memory_order_acquire);
        if (fn) return fn;
        fn = reinterpret_cast<Fn>(REALLookUpService(name_));
        if (fn) slot_.store(fn, std::memory_order_release);
        return fn;
    }

  private:
    const char* name_;
    std::atomic<Fn> slot_;
};

typedef void (*RegisterModuleFn)(REALmoduleDefinition*);
typedef REALstring (*BuildStringFn)(const char* data, int32_t count);
typedef void (*StringRefFn)(REALstring);
typedef void (*ObjectRefFn)(REALobject);
typedef uint32_t (*GetStringEncodingFn)(REALstring);
typedef void (*SetStringEncodingFn)(REALstring, uint32_t);
typedef REALstring (*ConvertStringFn)(REALstring, uint32_t);
typedef int32_t (*GetStringDataFn)(REALstring, uint32_t, REALstringData*);
typedef void (*DisposeStringDataFn)(REALstringData*);
typedef const char* (*StringGetCStringFn)(REALstring);
typedef void* (*LoadGlobalMethodFn)(const char* className, const char* declaration);

// The cache slots, one per service, shared by the wrappers below and by every other code path
// that calls the same service.
extern HostService<RegisterModuleFn> gRegisterModuleService;
extern HostService<BuildStringFn> gBuildStringService;
extern HostService<StringRefFn> gLockStringService;
extern HostService<StringRefFn> gUnlockStringService;
extern HostService<ObjectRefFn> gUnlockObjectService;
extern HostService<GetStringEncodingFn> gGetStringEncodingService;
extern HostService<SetStringEncodingFn> gSetStringEncodingService;
extern HostService<ConvertStringFn> gConvertStringService;
extern HostService<GetStringDataFn> gGetStringDataService;
extern HostService<DisposeStringDataFn> gDisposeStringDataService;
extern HostService<StringGetCStringFn> gStringGetCStringService;
extern HostService<LoadGlobalMethodFn> gLoadGlobalMethodService;

// The wrappers: each passes its arguments on unchanged; a missing service does nothing or
// answers null or 0.
void REALRegisterModule(REALmoduleDefinition* definition);
REALstring originalREALBuildString(const char* data, int32_t count);
void REALLockString(REALstring string);
// REALLockString that says whether the reference was taken: false, and nothing taken, when the
// host lacks the service. A view gives back only a reference this said it took.
bool TakeStringReference(REALstring string);
void REALUnlockString(REALstring string);
void REALUnlockObject(REALobject object);
uint32_t REALGetStringEncoding(REALstring string);  // 0 when the host lacks the service
void REALSetStringEncoding(REALstring string, uint32_t encoding);
REALstring REALConvertString(REALstring string, uint32_t encoding);
