// Video memory, the fragment-program test and the system font through the built plugin: the
// answers, the objects made and destroyed, and the calling thread's current context restored.
#include <gtest/gtest.h>

#include <thread>

#include "macos/interfaces/OpenGL/OpenGL.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/Registries.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

// Loads described machines into the plugin and checks what its display and font methods answer
// and, in several tests, which system calls they made and in what order. Helpers build a
// macos::Machine, Load hands it to the plugin, Eval runs one method by name, and OSCalls gives the
// calls to compare. Load comes first, since the answers and the context a test makes for itself
// depend on the loaded machine. The context tests also watch the current context, which belongs to
// a thread and which the method has to hand back as it found it.
constexpr macos::UInt32 kMain = 0x4272C0;

// One active main display with mask 1 and these renderers.
macos::Machine WithRenderers(std::vector<macos::Renderer> renderers) {
    macos::Machine machine;
    machine.displays = {{kMain, 1, "display0"}};
    machine.mainDisplay = kMain;
    machine.renderers = std::move(renderers);
    return machine;
}

// The default mask of 1 matches the display of WithRenderers; a mask of 2 gives a renderer that
// does not drive it. An absent extension list differs from an empty one: nullopt means the
// renderer has no list to give.
macos::Renderer Renderer(std::optional<std::string> extensions, bool contextCreatable = true,
                         macos::UInt32 mask = 1) {
    return {mask, contextCreatable, std::move(extensions)};
}

class DisplayTest : public PluginTest {};

// Active displays 1, 2, ..., each with its framebuffer entry holding the property when one is
// given.
macos::Machine WithDisplays(std::vector<std::optional<macos::plist::Node>> memorySizes) {
    macos::Machine machine;
    for (size_t i = 0; i < memorySizes.size(); ++i) {
        std::string entry = "framebuffer" + std::to_string(i + 1);
        // The mask wraps after 32 displays because shifting a 32-bit value by 32 or more is
        // undefined: display 33 gets 1 << 0 again. The entry name ties the display to the registry
        // entry pushed below, so both must use the same string.
        machine.displays.push_back({macos::UInt32(i + 1), macos::UInt32(1) << (i % 32), entry});
        Properties properties;
        // An absent size still leaves the entry in the registry, only without the property, so the
        // display's port is found and the property lookup is what comes back empty.
        if (memorySizes[i]) properties.emplace_back("IOFBMemorySize", *memorySizes[i]);
        machine.ioRegistry.entries.push_back({entry, {"IOFramebuffer", "IOService"}, properties, "", false, false});
    }
    return machine;
}

TEST_F(DisplayTest, VideoMemory) {
    using macos::PropertyInteger;
    const std::optional<macos::plist::Node> kNone;
    // The 33rd display holds 1 << 30 while the first 32 hold 1 << 20. As the last number read
    // wins, reading one display too many would show as 1 << 30.
    std::vector<std::optional<macos::plist::Node>> many(32, PropertyInteger(1 << 20));
    many.push_back(PropertyInteger(1 << 30));
    struct Case {
        const char* name;
        macos::Machine machine;
        int64_t expected;
    };
    // The sizes tell the rules apart. With 64 MiB then 32 MiB the answer is 32 MiB, so it is
    // neither the sum (96) nor the largest (64). The value 4294967301, 2^32 + 5, would come back
    // as 5 if it passed through 32 bits.
    const Case cases[] = {
        {"one display of 256 MiB", WithDisplays({PropertyInteger(1 << 28)}), int64_t(1) << 28},
        {"the last display with a number wins", WithDisplays({PropertyInteger(64 << 20), PropertyInteger(32 << 20)}),
         32 << 20},
        {"a display without the property leaves the result",
         WithDisplays({PropertyInteger(64 << 20), kNone}), 64 << 20},
        {"a value of another kind is skipped", WithDisplays({PropertyInteger(64 << 20), macos::PropertyData("abcd")}),
         64 << 20},
        {"4 GiB and more, whole", WithDisplays({PropertyInteger((int64_t(1) << 32) + 5)}), (int64_t(1) << 32) + 5},
        {"no display", WithDisplays({}), 0},
        {"no display says", WithDisplays({kNone, macos::PropertyString("lots")}), 0},
        {"displays beyond the 32nd are not looked at", WithDisplays(many), 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.machine);
        EXPECT_EQ(Eval("MacVRAMSize"), host::Value(c.expected));
    }
}

TEST_F(DisplayTest, VideoMemoryAsksEachDisplaysPort) {
    Load(WithDisplays({macos::PropertyInteger(8), std::nullopt}));
    EXPECT_EQ(Eval("MacVRAMSize"), host::Value(int64_t(8)));
    EXPECT_EQ(OSCalls(), (Calls{"CGGetActiveDisplayList(32)", "CGDisplayIOServicePort(1)",
                                "IORegistryEntryCreateCFProperty(framebuffer1, IOFBMemorySize) -> CFNumber 8",
                                "CGDisplayIOServicePort(2)",
                                "IORegistryEntryCreateCFProperty(framebuffer2, IOFBMemorySize) -> null"}));
}

TEST_F(DisplayTest, DisplayWithoutRegistryEntryIsSkipped) {
    auto machine = WithDisplays({macos::PropertyInteger(8), macos::PropertyInteger(16)});
    // Display 7 names an entry the registry lacks and display 9 names none. Display 7 sits between
    // 1 and 2, so the test also shows that the walk goes on after a miss: 16 comes from display 2.
    machine.displays.insert(machine.displays.begin() + 1, {7, 1 << 7, "no such entry"});
    machine.displays.push_back({9, 1 << 9, ""});
    Load(machine);
    EXPECT_EQ(Eval("MacVRAMSize"), host::Value(int64_t(16)));
    EXPECT_EQ(OSCalls(), (Calls{"CGGetActiveDisplayList(32)", "CGDisplayIOServicePort(1)",
                                "IORegistryEntryCreateCFProperty(framebuffer1, IOFBMemorySize) -> CFNumber 8",
                                "CGDisplayIOServicePort(7)", "CGDisplayIOServicePort(2)",
                                "IORegistryEntryCreateCFProperty(framebuffer2, IOFBMemorySize) -> CFNumber 16",
                                "CGDisplayIOServicePort(9)"}))
        << "no registry call is made with a null port";
}

TEST_F(DisplayTest, FragmentPrograms) {
    // These four calls open every case, whatever the renderers are. The log writes the display in
    // decimal: 4354752 is kMain, 0x4272C0.
    const Calls kQueries = {"CGMainDisplayID()", "CGDisplayIDToOpenGLDisplayMask(4354752)",
                            "CGLGetCurrentContext()", "CGLChoosePixelFormat()"};
    auto then = [&](Calls more) {
        Calls calls = kQueries;
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    };
    // The pixel format goes as soon as the context is made, and the context itself before the
    // previous one, null here, is set again.
    const Calls kFullPath = then({"CGLCreateContext()", "CGLDestroyPixelFormat()",
                                  "CGLSetCurrentContext(context)", "glGetString(7939)",
                                  "CGLDestroyContext()", "CGLSetCurrentContext(null)"});
    struct Case {
        const char* name;
        macos::Machine machine;
        bool expected;
        Calls calls;
    };
    // Where no context can be made, the first null call stands where the full path sets its new
    // context and the second where it puts the old one back; no string is asked for and no context
    // destroyed. Where no renderer matches, there is no pixel format to destroy either, so only
    // the restoring call is left.
    const Case cases[] = {
        {"listed as a whole name",
         WithRenderers({Renderer("GL_ARB_texture GL_ARB_fragment_program GL_EXT_x")}), true, kFullPath},
        {"the only name", WithRenderers({Renderer("GL_ARB_fragment_program")}), true, kFullPath},
        {"only longer names beginning with it",
         WithRenderers({Renderer("GL_ARB_fragment_program_shadow GL_ARB_fragment_programs")}), false,
         kFullPath},
        {"a renderer without an extension list", WithRenderers({Renderer(std::nullopt)}), false,
         kFullPath},
        {"no context on the renderer", WithRenderers({Renderer("GL_ARB_fragment_program", false)}),
         false,
         then({"CGLCreateContext()", "CGLDestroyPixelFormat()", "CGLSetCurrentContext(null)",
               "CGLSetCurrentContext(null)"})},
        {"no renderer drives the main display",
         WithRenderers({Renderer("GL_ARB_fragment_program", true, 2)}), false,
         then({"CGLSetCurrentContext(null)"})},
        {"no renderer at all", WithRenderers({}), false, then({"CGLSetCurrentContext(null)"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.machine);
        EXPECT_EQ(Eval("MacHasHardwareAcceleratedCoreImage"), host::Value(c.expected));
        EXPECT_EQ(OSCalls(), c.calls);
        EXPECT_EQ(macos::CGLGetCurrentContext(), nullptr);
        // The check above is itself a call to the system, so the calls are read once more and
        // dropped, to keep it out of the next case's list.
        OSCalls();
    }
}

// A context of the test's own, on the renderer of display mask 4, current on this thread while
// the method runs.
struct OwnContext {
    // The attributes are a key, its value and a closing 0. The context is not made current here;
    // the tests do that themselves.
    OwnContext() {
        macos::GLint screens = 0;
        macos::CGLPixelFormatAttribute attributes[] = {macos::kCGLPFADisplayMask, 4, 0};
        macos::CGLChoosePixelFormat(attributes, &pixelFormat, &screens);
        macos::CGLCreateContext(pixelFormat, nullptr, &context);
    }
    // Nothing may stay current once destroyed, so the thread's context is cleared first.
    ~OwnContext() {
        macos::CGLSetCurrentContext(nullptr);
        macos::CGLDestroyContext(context);
        macos::CGLDestroyPixelFormat(pixelFormat);
    }
    macos::CGLPixelFormatObj pixelFormat = nullptr;
    macos::CGLContextObj context = nullptr;
};

TEST_F(DisplayTest, CallersCurrentContextIsRestoredOnEveryPath) {
    for (bool contextCreatable : {true, false}) {
        for (macos::UInt32 mask : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "context " << contextCreatable << ", mask " << mask);
            // Mask 1 reaches a created or a failed context, and mask 2 ends before one is tried.
            // The second renderer, with mask 4, is there for OwnContext, which would otherwise
            // have nothing to be created on.
            auto machine = WithRenderers({Renderer("GL_ARB_fragment_program", contextCreatable, mask),
                                          Renderer("", true, 4)});
            Load(machine);
            // Declared after Load and inside the loop, so it is made on this machine and gone
            // before the next one is loaded.
            OwnContext own;
            ASSERT_NE(own.context, nullptr);
            macos::CGLSetCurrentContext(own.context);
            Eval("MacHasHardwareAcceleratedCoreImage");
            EXPECT_EQ(macos::CGLGetCurrentContext(), own.context);
        }
    }
}

TEST_F(DisplayTest, OtherThreadsContextsAreLeftAlone) {
    Load(WithRenderers({Renderer("GL_ARB_fragment_program"), Renderer("", true, 4)}));
    OwnContext own;
    macos::CGLSetCurrentContext(own.context);
    host::CallResult result;
    // Starts as a non-null value, so the null check below passes only if the thread really stored
    // what it saw.
    macos::CGLContextObj seenThere = own.context;
    std::thread other([&] {
        result = host::Evaluate(Module(), "MacHasHardwareAcceleratedCoreImage");
        seenThere = macos::CGLGetCurrentContext();
    });
    // The result and the context are written by the other thread without a lock; they may be read
    // only after this join.
    other.join();
    ASSERT_TRUE(result.value) << result.error;
    EXPECT_EQ(*result.value, host::Value(true));
    EXPECT_EQ(seenThere, nullptr) << "the other thread's context, null before, is null after";
    EXPECT_EQ(macos::CGLGetCurrentContext(), own.context);
}

TEST_F(DisplayTest, SystemFontName) {
    struct Case {
        const char* name;
        std::optional<macos::SystemFont> font;
        host::Value expected;
    };
    // 255 bytes is the longest name a Pascal string can hold, as its length is a single byte. An
    // empty name and a missing font both answer the null string, not an empty one.
    const Case cases[] = {
        {"plain name", macos::SystemFont{0, "Lucida Grande"}, host::StringValue{"Lucida Grande", 0}},
        {"bytes of 0x80 and above are Mac Roman", macos::SystemFont{3, "Caf\x8E \xA5"},
         host::StringValue{"Caf\x8E \xA5", 0}},
        {"255 bytes whole", macos::SystemFont{1, std::string(255, 'W')},
         host::StringValue{std::string(255, 'W'), 0}},
        {"empty name", macos::SystemFont{1, ""}, host::NullString{}},
        {"no system font", std::nullopt, host::NullString{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        macos::Machine machine;
        machine.systemFont = c.font;
        Load(machine);
        EXPECT_EQ(Eval("SystemFont"), c.expected);
        // The name is asked for even when there is no system font, then with family 0; a font of
        // family 3 gives GetFontName(3).
        EXPECT_EQ(OSCalls(), (Calls{"GetSysFont()", "GetFontName(" +
                                                        std::to_string(c.font ? c.font->family : 0) + ")"}));
    }
}

TEST_F(DisplayTest, SystemFontReadsAsMacRoman) {
    macos::Machine machine;
    machine.systemFont = macos::SystemFont{0, "Caf\x8E"};
    Load(machine);
    // Byte 0x8E is é in Mac Roman, which is C3 A9 in UTF-8, so the text shows the name converted
    // and not its raw bytes.
    EXPECT_EQ(host::ValueText(Eval("SystemFont")), "\"Caf\xC3\xA9\" (MacRoman)");
}

}  // namespace
