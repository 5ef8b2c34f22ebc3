/*
 * Gathers a plugin's misuses and leftovers into one list of readable lines, going through the host
 * first, then Core Foundation, the I/O Kit and CGL. In each layer the misuse records come before
 * the objects still alive, and Add wraps each entry in its wording. The lists themselves are kept
 * by those layers; nothing is stored here.
 */
#include "host/PluginFaults.h"

#include "host/HostStrings.h"
#include "host/Runtime.h"
#include "host/StringData.h"
#include "macos/interfaces/CoreFoundation/CoreFoundation.h"
#include "macos/interfaces/IOKit/IOKit.h"
#include "macos/interfaces/OpenGL/OpenGL.h"

namespace host {
namespace {

void Add(std::vector<std::string>& lines, const std::vector<std::string>& what,
         const std::string& before, const std::string& after) {
    for (const auto& line : what) lines.push_back(before + line + after);
}

}  // namespace

std::vector<std::string> PluginFaultsAtExit() {
    std::vector<std::string> lines;
    Add(lines, TakeMisuses(), "misused the host: ", "");
    Add(lines, LiveStrings(), "host string ", " left alive");
    // Built by hand because each line carries two names, the record's and its string's, while Add
    // places one.
    for (const auto& block : LiveStringData())
        lines.push_back("string-data record " + block.name + " of " + block.string +
                        " left undisposed");
    Add(lines, macos::TakeCFMisuses(), "misused Core Foundation: ", "");
    Add(lines, macos::LiveCFObjects(), "Core Foundation object ", " left alive");
    Add(lines, macos::TakeIOMisuses(), "misused the I/O Kit: ", "");
    Add(lines, macos::LiveIOObjects(), "I/O Kit object ", " left alive");
    Add(lines, macos::TakeGLMisuses(), "misused CGL: ", "");
    Add(lines, macos::LiveGLObjects(), "CGL object ", " left alive");
    return lines;
}

}  // namespace host
