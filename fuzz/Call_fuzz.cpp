// Any text as a call typed on the command line, evaluated against a small module of native
// functions with integer and string parameters and defaults: never a crash, no host string left
// alive, no misuse recorded, and the error text, made printable, holds no control character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frame/HostRecords.h"
#include "cli/CommandLine.h"
#include "host/HostStrings.h"
#include "host/Registry.h"
#include "host/Runtime.h"
#include "host/TextOutput.h"

namespace {

int32_t Sum(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
// String parameters and results are host handles, the type the registry calls them with.
int32_t Length(void* text) { return int32_t(host::StringSize(text)); }
void* Echo(void* text) {
    // A new string, as the host's build service would give.
    return text ? host::NewString(host::StringBytes(text), host::StringEncoding(text)) : nullptr;
}
bool Flag() { return true; }
double Half(int32_t value) { return value / 2.0; }

#define ROW(function, declaration) \
    { reinterpret_cast<REALproc>(function), nullptr, declaration, 4, 0, 0 }

REALmethodDefinition gRows[] = {
    ROW(Sum, "Sum(a as integer, b as integer = -7) as integer"),
    ROW(Length, "Length(text as string) as integer"),
    ROW(Echo, "Echo(text as string = \"dflt\") as string"),
    ROW(Flag, "Flag as boolean"),
    ROW(Half, "Half(value as integer = 3) as double"),
};
REALmoduleDefinition gModule = {12, "Probe", gRows, 5, nullptr, 0, nullptr, 0,
                                nullptr, 0, nullptr, 0, {0, 0, 0, 0}};

bool IsPrintable(const std::string& text) {
    for (unsigned char byte : text)
        if (byte < 0x20 || byte == 0x7F) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    host::Reset({});
    host::TakeModule(&gModule, 12);
    if (!host::TakeMisuses().empty()) std::abort();
    auto modules = host::RegisteredModules();
    host::CallResult result = host::Evaluate(modules.at(0), text);
    if (result.value && !result.error.empty()) std::abort();
    if (!IsPrintable(host::Printable(text + ": " + result.error))) std::abort();
    if (result.value && !IsPrintable(host::ValueText(*result.value))) std::abort();
    if (!host::LiveStrings().empty() || !host::TakeMisuses().empty()) std::abort();
    if (auto version = cli::ParseHostVersion(text))
        if (!(*version >= 0 && *version < 10000)) std::abort();
    return 0;
}
