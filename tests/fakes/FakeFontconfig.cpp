// A stand-in for the fontconfig library, for the tests of its binding. It keeps a ledger of the
// configurations and patterns alive, matches only a pattern parsed from "sans-serif" that went
// through both substitutions in order, and answers as the test steers it. Built a second time
// without FcFontMatch, as a library that lacks a symbol.
#include <cstring>
#include <string>

struct FcConfig {};
struct FcPattern {
    std::string name;
    bool configured = false, defaulted = false;
    bool isMatch = false;
    std::string family;
};

namespace {

// What the library does, as FakeFontconfigBehave sets it.
enum Behaviour { kMatch = 0, kNoConfiguration = 1, kNoMatch = 2, kNoFamily = 3, kEmptyFamily = 4 };
int behaviour = kMatch;
int liveConfigs = 0;
int livePatterns = 0;
int loads = 0;
bool outdated = false;

}  // namespace

extern "C" {

void FakeFontconfigBehave(int how) { behaviour = how; }
// Configurations and patterns made and not yet destroyed.
int FakeFontconfigLive() { return liveConfigs + livePatterns; }
int FakeFontconfigLiveConfigs() { return liveConfigs; }
// Configurations loaded so far.
int FakeFontconfigLoads() { return loads; }
// The next FcConfigUptoDate finds the configuration out of date, as after a font is installed.
void FakeFontconfigOutdate() { outdated = true; }

int FcConfigUptoDate(FcConfig* config) {
    if (!config) return 0;
    bool current = !outdated;
    outdated = false;
    return current;
}

FcConfig* FcInitLoadConfigAndFonts() {
    if (behaviour == kNoConfiguration) return nullptr;
    ++liveConfigs;
    ++loads;
    return new FcConfig;
}

FcPattern* FcNameParse(const unsigned char* name) {
    ++livePatterns;
    auto* pattern = new FcPattern;
    pattern->name = reinterpret_cast<const char*>(name);
    return pattern;
}

int FcConfigSubstitute(FcConfig* config, FcPattern* pattern, int kind) {
    if (!config || !pattern) return 0;
    pattern->configured = kind == 0;  // FcMatchPattern
    return 1;
}

void FcDefaultSubstitute(FcPattern* pattern) { pattern->defaulted = pattern->configured; }

#ifndef FAKE_FONTCONFIG_WITHOUT_MATCH
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, int* result) {
    if (!config || behaviour == kNoMatch || pattern->name != "sans-serif" || !pattern->defaulted) {
        *result = 1;  // FcResultNoMatch
        return nullptr;
    }
    *result = 0;
    ++livePatterns;
    auto* match = new FcPattern;
    match->isMatch = true;
    if (behaviour != kNoFamily)
        match->family = behaviour == kEmptyFamily ? "" : "Fake Sans \xC3\xA9";
    return match;
}
#endif

int FcPatternGetString(const FcPattern* pattern, const char* object, int n, unsigned char** text) {
    if (!pattern->isMatch || std::strcmp(object, "family") != 0 || n != 0 || behaviour == kNoFamily)
        return 1;  // FcResultNoMatch
    *text = reinterpret_cast<unsigned char*>(const_cast<char*>(pattern->family.c_str()));
    return 0;
}

void FcPatternDestroy(FcPattern* pattern) {
    --livePatterns;
    delete pattern;
}

void FcConfigDestroy(FcConfig* config) {
    --liveConfigs;
    delete config;
}

}  // extern "C"
