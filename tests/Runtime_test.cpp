// Our host as strict as a real one: every string service called on a dead or null string, with
// an encoding identifier it does not know, or a build with a negative length is recorded as
// misuse, so the fixtures fail on it; the same calls done right are not.
#include "host/Runtime.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/HostStrings.h"
#include "host/StringData.h"

namespace {
using Lines = std::vector<std::string>;

// The record "PluginGetStringData" fills.
struct Record {
    // The layout has to match what the service writes through the pointer: one address followed by
    // four pointer-sized words.
    const void* bytes;
    intptr_t words[4];
};

// Lookup takes two steps: the host's first resolver answers "ResolverPPC" with a second resolver,
// and that one maps a service name to its address. The cast to Fn is unchecked, so the signature
// given by the caller must be the service's real one.
template <typename Fn>
Fn Service(const char* name) {
    auto second = reinterpret_cast<void* (*)(const char*)>(host::FirstResolver("ResolverPPC"));
    return reinterpret_cast<Fn>(second(name));
}

TEST(RuntimeTest, StringServicesRecordMisuse) {
    auto build = Service<void* (*)(const char*, int32_t)>("REALBuildString");
    auto getEncoding = Service<uint32_t (*)(void*)>("REALGetStringEncoding");
    auto setEncoding = Service<void (*)(void*, uint32_t)>("REALSetStringEncoding");
    auto convert = Service<void* (*)(void*, uint32_t)>("REALConvertString");
    auto getData = Service<int32_t (*)(void*, uint32_t, Record*)>("PluginGetStringData");
    auto dispose = Service<void (*)(Record*)>("PluginDisposeStringData");
    auto getCString = Service<const char* (*)(void*)>("StringGetCString");
    auto loadMethod = Service<void* (*)(const char*, const char*)>("REALLoadGlobalMethod");
    // LenB is reached differently from the services above: REALLoadGlobalMethod looks it up by its
    // full declaration, and the null first argument is passed along with it.
    auto lenB = reinterpret_cast<int32_t (*)(void*)>(loadMethod(nullptr, "LenB( s as string ) as integer"));
    // Stops the test if a lookup gave null, since the cases below call these pointers without
    // checking them.
    ASSERT_TRUE(build && getEncoding && setEncoding && convert && getData && dispose && getCString && lenB);

    // A string that was alive once and no longer is.
    auto dead = [] {
        // The string is made when a case calls dead(), which is after the loop's reset, so the
        // current host has known it alive before its release.
        void* string = host::NewString("gone", 0x0600);
        host::Release(string);
        return string;
    };
    struct Case {
        const char* name;
        // Receives a live string made for this case. Cases about null or dead strings ignore it.
        std::function<void(void* live)> call;
        Lines misuses;
    };
    // Each wrong call has one fault and is otherwise valid, so exactly one line is expected.
    // Converting a dead string, for example, names an encoding the host knows, and the unknown
    // encodings are tried on a live string.
    const Case cases[] = {
        {"build with a negative length", [&](void*) { build("abc", -1); },
         {"REALBuildString with the negative length -1"}},
        {"build from null bytes", [&](void*) { build(nullptr, 3); }, {"REALBuildString of null bytes"}},
        {"encoding of null", [&](void*) { getEncoding(nullptr); }, {"REALGetStringEncoding of null"}},
        {"encoding of a dead string", [&](void*) { getEncoding(dead()); },
         {"REALGetStringEncoding of a string not alive"}},
        {"set the encoding of null", [&](void*) { setEncoding(nullptr, 0x0600); }, {"REALSetStringEncoding of null"}},
        {"set an unknown encoding", [&](void* live) { setEncoding(live, 0x1234); },
         {"REALSetStringEncoding with the unknown encoding 0x1234"}},
        {"convert a dead string", [&](void*) { convert(dead(), 0x08000100); },
         {"REALConvertString of a string not alive"}},
        {"convert to an unknown encoding", [&](void* live) { convert(live, 0x0BAD0100); },
         {"REALConvertString with the unknown encoding 0x0BAD0100"}},
        {"string data of null", [&](void*) {
             Record record{};
             getData(nullptr, 0xFFFF, &record);
         },
         {"PluginGetStringData of null"}},
        {"string data in an unknown encoding", [&](void* live) {
             // The message pads the identifier to at least four hexadecimal digits, so 0x77 is
             // reported as 0x0077, while 0x0BAD0100 keeps its eight.
             Record record{};
             getData(live, 0x77, &record);
         },
         {"PluginGetStringData with the unknown encoding 0x0077"}},
        {"string data without a record", [&](void* live) { getData(live, 0xFFFF, nullptr); },
         {"PluginGetStringData without a record"}},
        {"stored bytes of a dead string", [&](void*) { getCString(dead()); }, {"StringGetCString of a string not alive"}},
        {"LenB of null", [&](void*) { lenB(nullptr); }, {"LenB of null"}},
        {"every service used right", [&](void* live) {
             void* made = build("abc", 3);
             setEncoding(made, 0x0600);
             getEncoding(made);
             // Conversion gives a string with a reference of its own, released here. The source
             // stays alive for the calls that follow and is released separately at the end.
             host::Release(convert(made, 0x08000100));
             Record record{};
             // Disposal is tied to success: a record is handed back when the service reports that
             // it filled it.
             if (getData(made, 0x08000100, &record)) dispose(&record);
             getCString(made);
             lenB(live);
             // Null bytes are allowed when the length is 0. The same null with length 3 is the
             // misuse recorded in the second case.
             build(nullptr, 0);
             host::Release(made);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Reset({});
        void* live = host::NewString("abc", 0x0600);
        c.call(live);
        EXPECT_EQ(host::TakeMisuses(), c.misuses);
        // The live string is not released by the loop, and wrong calls may leave strings or
        // records behind. Both stores are emptied here so that nothing carries over to the next
        // case.
        host::ResetStrings();
        host::ResetStringData();
    }
}

}  // namespace
