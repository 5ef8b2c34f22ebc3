#include "cli/Compare.h"

#include "cli/CallCheck.h"
#include "cli/FreshPlugin.h"
#include "cli/JsonOutput.h"
#include "cli/StandardError.h"
#include "host/Registry.h"
#include "host/TextOutput.h"
#include "macos/model/Machine.h"
#include "macos/sources/described/assembly/Import.h"

namespace cli {
namespace {

// A call text for a method evaluated without arguments of its own: "" or 0 for each parameter
// before the first with a default.
std::string PlaceholderCall(const host::Method& method) {
    // Without a parsed declaration there are no parameters to fill in, so its text serves as the
    // call.
    if (!method.declaration) return method.declarationText;
    std::string call = method.declaration->name, arguments;
    for (const auto& parameter : method.declaration->parameters) {
        // With a String, a number and then a parameter with a default, F becomes F("", 0). If the
        // first parameter has a default, or there is none, the bare name is the call.
        if (parameter.defaultValue) break;
        arguments += (arguments.empty() ? "" : ", ") +
                     std::string(parameter.type == host::Type::String ? "\"\"" : "0");
    }
    return arguments.empty() ? call : call + "(" + arguments + ")";
}

// Where the answer came from: the origin of the last fact read (what answered the call).
std::string AnswerOrigin(const Explanation& explained) {
    if (explained.facts.empty()) return "no fact read";
    return OriginTextOf(explained, explained.facts.size() - 1);
}

std::string PieceText(const MachineIDPiece& piece) {
    return piece.bytes ? host::Printable(*piece.bytes) : std::string("left out");
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace

std::optional<MachineAnswers> AnswersOf(const std::string& machine, const std::string& pluginPath,
                                        const host::Settings& settings,
                                        const std::vector<std::string>& calls, std::string& error) {
    std::optional<macos::Machine> described;
    if (machine != "live") {
        auto loaded = macos::described::LoadMachineFiles({machine});
        if (loaded.error) {
            error = *loaded.error;
            for (const auto& detail : loaded.errorDetails) error += "; " + detail;
            return std::nullopt;
        }
        described = std::move(loaded.machine);
    }
    auto loaded = ModuleOnMachine(std::move(described), pluginPath, settings, error);
    if (!loaded) return std::nullopt;
    const host::Module& module = *loaded;
    if (auto problem = FirstCallProblem(module, calls)) {
        error = *problem;
        return std::nullopt;
    }
    std::vector<std::string> wanted = calls;
    if (wanted.empty()) {
        for (const auto& method : module.methods) wanted.push_back(PlaceholderCall(method));
        wanted.push_back("ProcessorCount(1)");
        wanted.push_back("ProcessorCount(2)");
    }
    // MachineID is evaluated once: its explanation answers its own call too.
    MachineAnswers answers;
    answers.machineID = ExplainMachineID(module);
    for (const auto& call : wanted) {
        if (!IsMachineIDCall(call)) {
            answers.calls.push_back(ExplainCall(module, call));
            continue;
        }
        answers.calls.push_back(answers.machineID.call);
        answers.calls.back().call = call;
    }
    return answers;
}

std::string PiecesChanged(const MachineIDExplanation& old, const MachineIDExplanation& now) {
    std::vector<std::string> changed, unchanged;
    // Pieces are matched by position; both lists are built from the same table, so equal indexes
    // mean the same piece.
    for (size_t i = 0; i < old.pieces.size() && i < now.pieces.size(); ++i) {
        const MachineIDPiece& a = old.pieces[i];
        const MachineIDPiece& b = now.pieces[i];
        // Two absent pieces compare equal, so one left out on both machines is listed as
        // unchanged. Past this test at least one side has bytes, and the last branch therefore
        // means that the old side alone has them.
        if (a.bytes == b.bytes) {
            unchanged.push_back(a.name);
        } else if (a.bytes && b.bytes) {
            changed.push_back(std::string(a.name) + " changed: " + PieceText(a) + " \u2192 " +
                              PieceText(b));
        } else if (b.bytes) {
            changed.push_back(std::string(a.name) + " now given: " + PieceText(b));
        } else {
            changed.push_back(std::string(a.name) + " no longer given (was " + PieceText(a) + ")");
        }
    }
    if (changed.empty()) return "";
    std::string text;
    for (const auto& one : changed) text += (text.empty() ? "" : "; ") + one;
    if (!unchanged.empty())
        text += "; " + Listed(unchanged) + " unchanged";
    return text;
}

std::vector<Difference> Differences(const MachineAnswers& old, const MachineAnswers& now) {
    std::vector<Difference> out;
    for (size_t i = 0; i < old.calls.size() && i < now.calls.size(); ++i) {
        const Explanation& a = old.calls[i];
        const Explanation& b = now.calls[i];
        // Two failed calls have no value on either side and count as equal, even if their error
        // texts differ. RunCompare stops earlier when an old call failed, so there a failure can
        // show up only as an old value against a new error.
        if (!(a.value == b.value)) out.push_back({a.call, &a, &b});
    }
    return out;
}

std::vector<std::string> ComparisonLines(const std::vector<Difference>& differences,
                                         const MachineAnswers& old, const MachineAnswers& now) {
    std::vector<std::string> lines;
    auto value = [](const Explanation& e) {
        return e.value ? host::ValueText(*e.value) : host::Printable("error: " + e.error);
    };
    for (const auto& difference : differences) {
        lines.push_back(host::Printable(difference.call) + ": " + value(*difference.old) +
                        " \u2192 " + value(*difference.now));
        // MachineID is told by its pieces, each with its own origin.
        if (IsMachineIDCall(difference.call)) {
            lines.push_back("  " + PiecesChanged(old.machineID, now.machineID));
            for (size_t i = 0; i < old.machineID.pieces.size() && i < now.machineID.pieces.size(); ++i) {
                const MachineIDPiece& a = old.machineID.pieces[i];
                const MachineIDPiece& b = now.machineID.pieces[i];
                // Origins are given for changed pieces only; the unchanged ones are already named
                // in the summary line above.
                if (a.bytes == b.bytes) continue;
                lines.push_back("  old " + std::string(a.name) + ": " +
                                host::Printable(AnswerOrigin(a.explained)));
                lines.push_back("  new " + std::string(b.name) + ": " +
                                host::Printable(AnswerOrigin(b.explained)));
            }
            continue;
        }
        lines.push_back("  old: " + host::Printable(AnswerOrigin(*difference.old)));
        lines.push_back("  new: " + host::Printable(AnswerOrigin(*difference.now)));
    }
    return lines;
}

nlohmann::json ComparisonJson(const std::string& oldMachine, const std::string& newMachine,
                              const std::vector<Difference>& differences,
                              const MachineAnswers& old, const MachineAnswers& now) {
    // A failed call has a null value. The origin is given as text and, under "source", in
    // structured form; with no facts the latter is left out, since size() - 1 would wrap around.
    auto side = [](const Explanation& e) {
        nlohmann::json out = {{"value", e.value ? ValueJson(*e.value) : nlohmann::json(nullptr)},
                              {"origin", TextJson(AnswerOrigin(e))}};
        if (!e.facts.empty()) out["source"] = OriginJsonOf(e, e.facts.size() - 1);
        return out;
    };
    nlohmann::json list = nlohmann::json::array();
    for (const auto& difference : differences)
        list.push_back({{"call", TextJson(difference.call)},
                        {"old", side(*difference.old)},
                        {"new", side(*difference.now)}});
    nlohmann::json pieces = nlohmann::json::array();
    // Unlike the text output, this lists unchanged pieces as well, each with a flag.
    for (size_t i = 0; i < old.machineID.pieces.size() && i < now.machineID.pieces.size(); ++i) {
        const MachineIDPiece& a = old.machineID.pieces[i];
        const MachineIDPiece& b = now.machineID.pieces[i];
        auto bytes = [](const MachineIDPiece& p) {
            return p.bytes ? TextJson(*p.bytes) : nlohmann::json(nullptr);
        };
        pieces.push_back({{"piece", a.name},
                          {"method", a.method},
                          {"changed", a.bytes != b.bytes},
                          {"old", bytes(a)},
                          {"new", bytes(b)}});
    }
    // "equal" speaks of the calls that were asked, not of the pieces. When MachineID is not among
    // them, a piece can be marked as changed while "equal" is true.
    return {{"old", TextJson(oldMachine)},
            {"new", TextJson(newMachine)},
            {"equal", differences.empty()},
            {"differences", list},
            {"machineID", {{"pieces", pieces},
                           {"summary", TextJson(PiecesChanged(old.machineID, now.machineID))}}}};
}

int RunCompare(const std::string& oldMachine, const std::string& newMachine,
               const std::vector<std::string>& calls, const std::string& pluginPath,
               const host::Settings& settings, bool json, FILE* out) {
    std::string error;
    auto old = AnswersOf(oldMachine, pluginPath, settings, calls, error);
    if (!old) {
        PrintErrorLine("plugin-host: " + error);
        return 2;
    }
    auto now = AnswersOf(newMachine, pluginPath, settings, calls, error);
    if (!now) {
        PrintErrorLine("plugin-host: " + error);
        return 2;
    }
    for (const auto& explained : old->calls)
        if (!explained.value) {
            PrintErrorLine("plugin-host: " + explained.call + ": " + explained.error);
            return 2;
        }
    std::vector<Difference> differences = Differences(*old, *now);
    bool written = true;
    if (json) {
        std::string text =
            JsonText(ComparisonJson(oldMachine, newMachine, differences, *old, *now)) + "\n";
        written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    } else {
        for (const auto& line : ComparisonLines(differences, *old, *now))
            written = std::fprintf(out, "%s\n", line.c_str()) >= 0 && written;
    }
    written = std::fflush(out) == 0 && written;
    if (!written) return 4;
    return differences.empty() ? 0 : 1;
}

}  // namespace cli
