// What a plugin has done wrong by the time the command-line host is done with it: misuse of the
// host or of the Mac OS layer, and host strings, string-data records, Core Foundation, I/O Kit
// and CGL objects still alive. The host itself holds none of these once its calls are done.
#pragma once
#include <string>
#include <vector>

namespace host {

// One line each, for example "host string s3 left alive" or "misused the host:
// REALUnlockString of null"; empty when nothing is wrong. Takes the misuse records.
std::vector<std::string> PluginFaultsAtExit();

}  // namespace host
