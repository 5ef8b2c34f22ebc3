// CGL and OpenGL, as much as asking a renderer for its extensions takes: pixel formats chosen by
// display mask, contexts, a current context per thread (as on the real system, setting it on one
// thread leaves every other thread's alone), glGetString for the current context, and
// gluCheckExtension. Pixel formats and contexts are kept in a ledger of live objects.
#pragma once
#include <string>
#include <vector>

#include "macos/types/MacTypes.h"

namespace macos {

struct CGLPixelFormatObject;
struct CGLContextObject;
typedef CGLPixelFormatObject* CGLPixelFormatObj;
typedef CGLContextObject* CGLContextObj;
typedef int CGLPixelFormatAttribute;
typedef int CGLError;
typedef int GLint;
typedef unsigned int GLenum;
typedef unsigned char GLubyte;
typedef unsigned char GLboolean;

constexpr CGLPixelFormatAttribute kCGLPFADisplayMask = 84;
constexpr CGLError kCGLNoError = 0;
constexpr CGLError kCGLBadAttribute = 10000;
constexpr CGLError kCGLBadPixelFormat = 10002;
constexpr CGLError kCGLBadContext = 10004;
constexpr CGLError kCGLBadMatch = 10007;
constexpr CGLError kCGLBadAlloc = 10016;
constexpr GLenum GL_EXTENSIONS = 0x1F03;

// Chooses a pixel format for a zero-terminated attribute list; *pixelFormat is null when no
// renderer fits.
CGLError CGLChoosePixelFormat(const CGLPixelFormatAttribute* attributes,
                              CGLPixelFormatObj* pixelFormat, GLint* virtualScreens);
CGLError CGLDestroyPixelFormat(CGLPixelFormatObj pixelFormat);
CGLError CGLCreateContext(CGLPixelFormatObj pixelFormat, CGLContextObj share,
                          CGLContextObj* context);
CGLError CGLDestroyContext(CGLContextObj context);
CGLContextObj CGLGetCurrentContext();
CGLError CGLSetCurrentContext(CGLContextObj context);

// Answers for the calling thread's current context only; null without one.
const GLubyte* glGetString(GLenum name);
// Whether the name stands in the space-separated list as a whole name.
GLboolean gluCheckExtension(const GLubyte* name, const GLubyte* extensions);

// The ledger: a line for each pixel format and context alive, and for each misuse since the last
// TakeGLMisuses (destroying what is not alive, making a dead context current).
std::vector<std::string> LiveGLObjects();
std::vector<std::string> TakeGLMisuses();

}  // namespace macos
