// A small plugin that behaves badly on purpose, for the command-line host's tests: one method
// answers a UTF-8 string that is not valid UTF-8 and holds a terminal escape sequence, one keeps
// a host string it built, one gives back a reference to the null string. Self-contained: it
// speaks to the host through the resolver only, in the current record layout.
#include <cstdint>

namespace {

typedef void* (*Resolver)(const char*);
typedef void* (*BuildStringFn)(const char*, int32_t);
typedef void (*SetEncodingFn)(void*, uint32_t);
typedef void (*StringFn)(void*);
typedef void (*RegisterVersionFn)(int32_t);
typedef void (*RegisterModuleFn)(void*);

Resolver gResolve = nullptr;

template <typename Fn>
Fn Service(const char* name) {
    return reinterpret_cast<Fn>(gResolve ? gResolve(name) : nullptr);
}

void* Hostile() {
    static const char kBytes[] = "\xE9\xFF\x1B]0;pwned\x07 end";
    void* string = Service<BuildStringFn>("REALBuildString")(kBytes, int32_t(sizeof kBytes - 1));
    Service<SetEncodingFn>("REALSetStringEncoding")(string, 0x08000100);
    return string;
}

int32_t KeepString() {
    Service<BuildStringFn>("REALBuildString")("kept", 4);
    return 1;
}

int32_t UnlockNull() {
    Service<StringFn>("REALUnlockString")(nullptr);
    return 2;
}

struct MethodRow {
    void* function;
    void* unused;
    const char* declaration;
    intptr_t flags, reserved1, reserved2;
};

MethodRow gMethods[] = {
    {reinterpret_cast<void*>(&Hostile), nullptr, "Hostile as string", 4, 0, 0},
    {reinterpret_cast<void*>(&KeepString), nullptr, "KeepString as integer", 4, 0, 0},
    {reinterpret_cast<void*>(&UnlockNull), nullptr, "UnlockNull as integer", 4, 0, 0},
};

intptr_t gModule[16] = {
    12, reinterpret_cast<intptr_t>("Hostile"), reinterpret_cast<intptr_t>(gMethods), 3,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(Resolver first) {
    gResolve = reinterpret_cast<Resolver>(first("ResolverPPC"));
    Service<RegisterVersionFn>("RegisterPluginVersion")(12);
    Service<RegisterModuleFn>("PluginRegisterModule")(gModule);
}
