// What changed between two machines: each is loaded as --machine loads it (a capture, a machine
// file, a report folder) or is this machine ("live"), a fresh copy of the plugin answers on each,
// and every method whose answer differs is shown, old and new side by side with where each came
// from. For MachineID, which of its pieces changed and how, in words a support person can send
// on. Exit statuses as diff and cmp give them: 0 equal, 1 different, 2 trouble.
#pragma once
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/Explain.h"
#include "host/Runtime.h"

namespace cli {

// The answers of one machine: each call explained, and MachineID's pieces.
struct MachineAnswers {
    std::vector<Explanation> calls;
    MachineIDExplanation machineID;
};

// Installs the machine named ("live": this machine, else the files as --machine reads
// them), loads a fresh copy of the plugin with the host settings and explains the calls (none:
// every method with placeholder arguments, and ProcessorCount in each mode). Absent, with the
// reason in error, when the machine or the plugin cannot be loaded.
std::optional<MachineAnswers> AnswersOf(const std::string& machine, const std::string& pluginPath,
                                        const host::Settings& settings,
                                        const std::vector<std::string>& calls, std::string& error);

// How MachineID's pieces differ, in plain words: "disk serial changed: A → B; platform serial,
// model and processor name unchanged"; "" when no piece differs.
std::string PiecesChanged(const MachineIDExplanation& old, const MachineIDExplanation& now);

struct Difference {
    std::string call;
    const Explanation* old;
    const Explanation* now;
};
// The calls whose answers differ, in the order of the calls.
std::vector<Difference> Differences(const MachineAnswers& old, const MachineAnswers& now);

std::vector<std::string> ComparisonLines(const std::vector<Difference>& differences,
                                         const MachineAnswers& old, const MachineAnswers& now);
nlohmann::json ComparisonJson(const std::string& oldMachine, const std::string& newMachine,
                              const std::vector<Difference>& differences,
                              const MachineAnswers& old, const MachineAnswers& now);

// --compare OLD NEW [CALL...]: the differences in text or one JSON object on out, a line on
// standard error for trouble. Returns 0 when every answer is equal, 1 when any differs, 2 when a machine, the
// plugin or a call cannot be used, 4 when out cannot be written. The machine in force
// afterwards is the new one.
int RunCompare(const std::string& oldMachine, const std::string& newMachine,
               const std::vector<std::string>& calls, const std::string& pluginPath,
               const host::Settings& settings, bool json, FILE* out);

}  // namespace cli
