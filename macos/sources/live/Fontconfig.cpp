#include "macos/sources/live/Fontconfig.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace macos::live {
namespace {

// The few parts of fontconfig's interface used here, as its library exports them: the objects
// are opaque, FcBool and the enumerations are ints.
struct FcConfig;
struct FcPattern;
using FcChar8 = unsigned char;
using FcBool = int;
constexpr int FcMatchPattern = 0;
constexpr int FcResultMatch = 0;
constexpr const char* FC_FAMILY = "family";

// A family name far longer than any font's is cut here.
constexpr size_t kLongestFamily = 1024;

}  // namespace

struct Fontconfig::Calls {
    FcConfig* (*FcInitLoadConfigAndFonts)();
    FcPattern* (*FcNameParse)(const FcChar8*);
    FcBool (*FcConfigSubstitute)(FcConfig*, FcPattern*, int);
    void (*FcDefaultSubstitute)(FcPattern*);
    FcPattern* (*FcFontMatch)(FcConfig*, FcPattern*, int*);
    int (*FcPatternGetString)(const FcPattern*, const char*, int, FcChar8**);
    void (*FcPatternDestroy)(FcPattern*);
    void (*FcConfigDestroy)(FcConfig*);
    FcBool (*FcConfigUptoDate)(FcConfig*);
};

namespace {

template <typename Function>
bool Bind(void* handle, const char* name, Function& function, const std::string& library,
          std::string& error) {
    void* address = dlsym(handle, name);
    if (!address) {
        error = library + " has no " + name;
        return false;
    }
    function = reinterpret_cast<Function>(address);
    return true;
}

}  // namespace

Fontconfig::Fontconfig(const std::string& library) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error_ = "cannot load " + library + (why ? std::string(": ") + why : std::string());
        return;
    }
    auto* calls = new Calls{};
    bool bound = Bind(handle, "FcInitLoadConfigAndFonts", calls->FcInitLoadConfigAndFonts, library,
                      error_) &&
                 Bind(handle, "FcNameParse", calls->FcNameParse, library, error_) &&
                 Bind(handle, "FcConfigSubstitute", calls->FcConfigSubstitute, library, error_) &&
                 Bind(handle, "FcDefaultSubstitute", calls->FcDefaultSubstitute, library, error_) &&
                 Bind(handle, "FcFontMatch", calls->FcFontMatch, library, error_) &&
                 Bind(handle, "FcPatternGetString", calls->FcPatternGetString, library, error_) &&
                 Bind(handle, "FcPatternDestroy", calls->FcPatternDestroy, library, error_) &&
                 Bind(handle, "FcConfigDestroy", calls->FcConfigDestroy, library, error_) &&
                 Bind(handle, "FcConfigUptoDate", calls->FcConfigUptoDate, library, error_);
    if (!bound) {
        delete calls;
        dlclose(handle);
        return;
    }
    handle_ = handle;
    calls_ = calls;
}

Fontconfig::~Fontconfig() {
    if (config_) calls_->FcConfigDestroy(static_cast<FcConfig*>(config_));
    delete calls_;
    if (handle_) dlclose(handle_);
}

const Fontconfig& Fontconfig::System() {
    // Never unloaded: the library keeps state of its own that the process may still be using. The
    // configuration kept between calls is given back when the process ends, as a program that
    // loaded it itself would.
    static const Fontconfig* system = [] {
        auto* bound = new Fontconfig("libfontconfig.so.1");
        std::atexit([] { system->ReleaseConfiguration(); });
        return bound;
    }();
    return *system;
}

void Fontconfig::ReleaseConfiguration() const {
    std::lock_guard<std::mutex> hold(lock_);
    if (config_) calls_->FcConfigDestroy(static_cast<FcConfig*>(config_));
    config_ = nullptr;
}

std::optional<std::string> Fontconfig::MatchFamily(const std::string& pattern) const {
    if (!calls_) return std::nullopt;
    std::lock_guard<std::mutex> hold(lock_);
    const Calls& fc = *calls_;
    // Loading the configuration costs milliseconds; it is kept while fontconfig says nothing it
    // was loaded from (configuration files, font folders) has changed since, a check of a few
    // file times made on every call.
    auto* config = static_cast<FcConfig*>(config_);
    if (config && !fc.FcConfigUptoDate(config)) {
        fc.FcConfigDestroy(config);
        config = nullptr;
    }
    if (!config) config = fc.FcInitLoadConfigAndFonts();
    config_ = config;
    if (!config) return std::nullopt;
    std::string family;
    if (FcPattern* wanted = fc.FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))) {
        fc.FcConfigSubstitute(config, wanted, FcMatchPattern);
        fc.FcDefaultSubstitute(wanted);
        int result = FcResultMatch;
        if (FcPattern* match = fc.FcFontMatch(config, wanted, &result)) {
            FcChar8* name = nullptr;
            // The name belongs to the match: copied out before the match goes.
            if (fc.FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name) {
                const char* text = reinterpret_cast<const char*>(name);
                family.assign(text, strnlen(text, kLongestFamily));
            }
            fc.FcPatternDestroy(match);
        }
        fc.FcPatternDestroy(wanted);
    }
    if (family.empty()) return std::nullopt;
    return family;
}

}  // namespace macos::live
