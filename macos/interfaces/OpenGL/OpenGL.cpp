/*
 * Models renderer selection and contexts on top of the current machine's renderers. A chosen pixel
 * format copies the renderer it matched, a context copies it from the pixel format, and
 * glGetString reads the extensions through the calling thread's current context. Two sets of live
 * addresses under one lock tell live handles from dead ones; the CGL calls record a dead one as a
 * misuse and return an error.
 */
#include "macos/interfaces/OpenGL/OpenGL.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "macos/model/CallLog.h"
#include "macos/model/Machine.h"

namespace macos {

struct CGLPixelFormatObject {
    Renderer renderer;
};
struct CGLContextObject {
    Renderer renderer;
};

namespace {

std::mutex gLock;
std::set<const void*> gPixelFormats;
std::set<const void*> gContexts;
std::vector<std::string> gMisuses;
thread_local CGLContextObj tCurrent = nullptr;

// Takes gLock itself, so code already holding it must push to gMisuses directly: the mutex is not
// recursive.
void Misuse(std::string what) {
    std::lock_guard<std::mutex> hold(gLock);
    gMisuses.push_back(std::move(what));
}

// Compares addresses without following the pointer, so a dead or null handle can be asked about.
bool Alive(const std::set<const void*>& objects, const void* object) {
    std::lock_guard<std::mutex> hold(gLock);
    return objects.count(object) != 0;
}

}  // namespace

CGLError CGLChoosePixelFormat(const CGLPixelFormatAttribute* attributes,
                              CGLPixelFormatObj* pixelFormat, GLint* virtualScreens) {
    RecordCall("CGLChoosePixelFormat()");
    if (!attributes || !pixelFormat || !virtualScreens) return kCGLBadAttribute;
    *pixelFormat = nullptr;
    *virtualScreens = 0;
    if (FailsOnRequest("CGLChoosePixelFormat")) return kCGLBadAlloc;
    // Stays 0 for an empty list, which then fits no renderer and ends in kCGLBadMatch. With {84,
    // 2, 0} the loop sets the mask to 2 and stops at index 2; a renderer with display mask 3 fits,
    // since 3 & 2 is not 0.
    UInt32 mask = 0;
    // The display mask is the one attribute with a value; anything else is not understood.
    for (size_t i = 0; attributes[i]; i += 2) {
        if (attributes[i] != kCGLPFADisplayMask) return kCGLBadAttribute;
        mask = UInt32(attributes[i + 1]);
    }
    auto machine = CurrentMachine(Facts::Renderers);
    for (const Renderer& renderer : machine->renderers) {
        // One shared display bit is enough, and the first fit in the machine's order wins.
        if (!(renderer.displayMask & mask)) continue;
        auto chosen = new CGLPixelFormatObject{renderer};
        {
            std::lock_guard<std::mutex> hold(gLock);
            gPixelFormats.insert(chosen);
        }
        *pixelFormat = chosen;
        *virtualScreens = 1;
        return kCGLNoError;
    }
    return kCGLBadMatch;
}

CGLError CGLDestroyPixelFormat(CGLPixelFormatObj pixelFormat) {
    RecordCall("CGLDestroyPixelFormat()");
    {
        // The erase decides under the lock who may delete, so two calls with the same handle
        // cannot both reach the delete.
        std::lock_guard<std::mutex> hold(gLock);
        if (!gPixelFormats.erase(pixelFormat)) {
            gMisuses.push_back("CGLDestroyPixelFormat of a pixel format not alive");
            return kCGLBadPixelFormat;
        }
    }
    delete pixelFormat;
    return kCGLNoError;
}

CGLError CGLCreateContext(CGLPixelFormatObj pixelFormat, CGLContextObj, CGLContextObj* context) {
    RecordCall("CGLCreateContext()");
    if (!context) return kCGLBadAttribute;
    *context = nullptr;
    if (!Alive(gPixelFormats, pixelFormat)) {
        Misuse("CGLCreateContext on a pixel format not alive");
        return kCGLBadPixelFormat;
    }
    if (FailsOnRequest("CGLCreateContext")) return kCGLBadAlloc;
    if (!pixelFormat->renderer.contextCreatable) return kCGLBadContext;
    // The context gets its own copy of the renderer, so the pixel format may be destroyed while
    // the context lives on.
    auto made = new CGLContextObject{pixelFormat->renderer};
    std::lock_guard<std::mutex> hold(gLock);
    gContexts.insert(made);
    *context = made;
    return kCGLNoError;
}

CGLError CGLDestroyContext(CGLContextObj context) {
    RecordCall("CGLDestroyContext()");
    {
        std::lock_guard<std::mutex> hold(gLock);
        if (!gContexts.erase(context)) {
            gMisuses.push_back("CGLDestroyContext of a context not alive");
            return kCGLBadContext;
        }
    }
    // A destroyed context is no longer current anywhere on this thread.
    if (tCurrent == context) tCurrent = nullptr;
    delete context;
    return kCGLNoError;
}

CGLContextObj CGLGetCurrentContext() {
    RecordCall("CGLGetCurrentContext()");
    return tCurrent;
}

CGLError CGLSetCurrentContext(CGLContextObj context) {
    RecordCall(context ? "CGLSetCurrentContext(context)" : "CGLSetCurrentContext(null)");
    // Null skips the ledger check: it leaves this thread without a current context.
    if (context && !Alive(gContexts, context)) {
        Misuse("CGLSetCurrentContext of a context not alive");
        return kCGLBadContext;
    }
    if (FailsOnRequest("CGLSetCurrentContext")) return kCGLBadContext;
    tCurrent = context;
    return kCGLNoError;
}

const GLubyte* glGetString(GLenum name) {
    RecordCall([&] { return "glGetString(" + std::to_string(name) + ")"; });
    if (FailsOnRequest("glGetString")) return nullptr;
    // tCurrent may still name a context that another thread destroyed, since CGLDestroyContext
    // clears only its own thread's; the ledger is therefore asked before the dereference.
    if (name != GL_EXTENSIONS || !tCurrent || !Alive(gContexts, tCurrent)) return nullptr;
    const auto& extensions = tCurrent->renderer.extensions;
    // The text belongs to the context's renderer, so the pointer must not be used after the
    // context is destroyed.
    return extensions ? reinterpret_cast<const GLubyte*>(extensions->c_str()) : nullptr;
}

GLboolean gluCheckExtension(const GLubyte* name, const GLubyte* extensions) {
    if (!name || !extensions) return false;
    std::string wanted = reinterpret_cast<const char*>(name);
    const char* list = reinterpret_cast<const char*>(extensions);
    if (wanted.empty() || wanted.find(' ') != std::string::npos) return false;
    for (const char* at = list; *at;) {
        while (*at == ' ') ++at;
        const char* end = at;
        while (*end && *end != ' ') ++end;
        // The length test keeps a prefix from matching: "GL_a" is not found in "GL_ab GL_abc".
        // After trailing spaces the word is empty and cannot equal the non-empty name.
        if (size_t(end - at) == wanted.size() && std::memcmp(at, wanted.data(), wanted.size()) == 0)
            return true;
        at = end;
    }
    return false;
}

std::vector<std::string> LiveGLObjects() {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<std::string> lines(gPixelFormats.size(), "CGLPixelFormat");
    lines.insert(lines.end(), gContexts.size(), "CGLContext");
    return lines;
}

std::vector<std::string> TakeGLMisuses() {
    std::lock_guard<std::mutex> hold(gLock);
    std::vector<std::string> misuses;
    misuses.swap(gMisuses);
    return misuses;
}

}  // namespace macos
