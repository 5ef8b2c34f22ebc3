#include "cli/Explain.h"

#include <strings.h>

#include <cstring>
#include <iterator>

#include "cli/JsonOutput.h"
#include "digest/MD5.h"
#include "host/Declaration.h"
#include "host/TextOutput.h"
#include "macos/model/CallLog.h"
#include "codecs/HexBytes.h"
#include "sysinfo/HexDigits.h"

namespace cli {
namespace {

// The bytes as lower-case hexadecimal pairs, a blank between each two.
std::string SpacedHex(const std::string& bytes) {
    std::string hex = codecs::HexOfBytes(bytes), out;
    for (size_t i = 0; i < hex.size(); i += 2) out += (i ? " " : "") + hex.substr(i, 2);
    return out;
}

std::string DigestText(const std::string& bytes) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.data()), uint32_t(bytes.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    // Two characters for each of the 16 bytes: byte 5 goes to places 10 and 11 of the 32.
    std::string out(2 * sizeof digest, '0');
    for (size_t i = 0; i < sizeof digest; ++i) PutHexDigits(digest[i], &out[2 * i]);
    return out;
}

// The service calls the evaluation makes, taken from the call log; the log is left as it was,
// and a sink set for --trace is given every line all the same.
std::vector<std::string> RecordedCalls(const host::Module& module, const std::string& call,
                                       host::CallResult& result) {
    bool wasOn = macos::CallLogOn();
    macos::CallSink sink = macos::CallSinkInForce();
    // With the sink set aside, the lines gather in the log until the evaluation is over.
    macos::SetCallSink(nullptr);
    macos::SetCallLog(true);
    // The result is dropped on purpose: lines logged earlier must not be taken for calls of this
    // evaluation.
    macos::TakeCalls();
    result = host::Evaluate(module, call);
    std::vector<std::string> calls = macos::TakeCalls();
    macos::SetCallLog(wasOn);
    macos::SetCallSink(sink);
    // The caller's sink gets the lines in their order, but only once the evaluation has ended.
    if (sink)
        for (const auto& line : calls) sink(line);
    return calls;
}

// The bytes a piece's method gives, as the last fact of its calls shows them: the disk's serial
// (a non-empty string in the parent's characteristics), the platform's serial (a non-empty
// string), the model (data, its last byte, the NUL, dropped).
std::optional<std::string> PieceBytes(size_t piece, const std::vector<FactRead>& facts,
                                      const macos::Machine& machine) {
    using Node = macos::plist::Node;
    // Indexed by piece, so this function may be called for pieces 0 to 2 only; the fourth gets its
    // bytes another way.
    static const char* const kKeys[] = {"Device Characteristics", "IOPlatformSerialNumber", "model"};
    const FactRead* last = nullptr;
    for (const auto& fact : facts)
        if (fact.key.kind == FactKey::Kind::Property || fact.key.kind == FactKey::Kind::MissingProperty)
            last = &fact;
    if (!last || last->key.kind != FactKey::Kind::Property) return std::nullopt;
    // The fact's indexes hold for the machine it was resolved against, so the caller must pass
    // that same machine.
    const auto& [key, value] = machine.ioRegistry.entries[last->key.entry].properties[last->key.property];
    if (key != kKeys[piece]) return std::nullopt;
    const Node* text = &value;
    if (piece == 0) {
        // The disk's serial lies one level down in a dictionary. If the value is no dictionary or
        // lacks that member, text stays null and the piece is absent.
        text = nullptr;
        if (value.kind() == Node::Kind::Dict)
            for (const auto& [name, member] : value.entries())
                if (name == "Serial Number") text = &member;
    }
    if (piece == 2) {
        // Two bytes are the least that leave a character once the last is dropped: "Mac14,2" with
        // its NUL is 8 bytes and gives 7.
        if (value.kind() != Node::Kind::Data || value.bytes().size() < 2) return std::nullopt;
        return std::string(value.bytes().substr(0, value.bytes().size() - 1));
    }
    if (!text || text->kind() != Node::Kind::String || text->text().empty()) return std::nullopt;
    return std::string(text->text());
}

// A place a reason names, as an origin is shown: kind, source, line, the columns it was cut at.
nlohmann::json ReasonOriginJson(const macos::Origin& origin, const macos::Machine& machine) {
    static const char* const kKinds[] = {"not given", "capture", "machine file", "live file",
                                         "kernel call"};
    nlohmann::json out = {{"kind", kKinds[size_t(origin.kind)]}};
    const auto& sources = machine.origins.sources;
    out["source"] = TextJson(origin.source < sources.size() ? sources[origin.source] : "?");
    if (origin.line) out["line"] = origin.line;
    if (origin.cutAt) out["cutAtColumns"] = origin.cutAt;
    out["text"] = TextJson(PlaceText(origin, machine));
    return out;
}

bool Matches(const host::Value& value, Fallback::Value fallback) {
    auto number = [&value](double wanted) {
        if (auto* i = std::get_if<int32_t>(&value)) return *i == wanted;
        if (auto* l = std::get_if<int64_t>(&value)) return double(*l) == wanted;
        if (auto* d = std::get_if<double>(&value)) return *d == wanted;
        return false;
    };
    switch (fallback) {
        case Fallback::Value::MinusOne: return number(-1);
        case Fallback::Value::Zero: return number(0);
        case Fallback::Value::One: return number(1);
        case Fallback::Value::Null: return std::holds_alternative<host::NullString>(value);
        case Fallback::Value::False: {
            auto* b = std::get_if<bool>(&value);
            return b && !*b;
        }
    }
    return false;
}

}  // namespace

std::string FallbackReason(const std::string& call, const host::Value& value,
                           const std::vector<FactRead>& facts) {
    auto parsed = host::ParseCall(call);
    if (!parsed) return "";
    bool failed = facts.empty();
    for (const auto& fact : facts) failed = failed || !fact.reason.empty();
    if (strcasecmp(parsed->name.c_str(), "_BusSpeed") == 0 && !Matches(value, Fallback::Value::MinusOne)) {
        auto* response = std::get_if<int32_t>(&value);
        if (response && *response < 0)
            return std::string(kBusSpeedUnchanged) + ": a clock of 2^31 Hz or more reads negative";
        return kBusSpeedUnchanged;
    }
    if (!failed) return "";
    for (const auto& row : kFallbacks)
        if (strcasecmp(parsed->name.c_str(), row.method) == 0 && Matches(value, row.value))
            return row.text;
    return "";
}

std::string OriginTextOf(const Explanation& explained, size_t index) {
    // Covers an explanation without a machine as well as an index past the facts, so callers need
    // not check either.
    if (!explained.machine || index >= explained.facts.size()) return "not given";
    return OriginText(explained.facts[index], *explained.machine);
}

nlohmann::json OriginJsonOf(const Explanation& explained, size_t index) {
    // The empty result is still an object, so ExplanationJson can add its "text" member to it.
    if (!explained.machine || index >= explained.facts.size()) return nlohmann::json::object();
    return OriginJson(explained.facts[index], *explained.machine);
}

bool IsMachineIDCall(const std::string& call) {
    auto parsed = host::ParseCall(call);
    // Case does not matter, so "machineid" counts too; a call with arguments does not and is
    // explained like any other.
    return parsed && parsed->args.empty() && strcasecmp(parsed->name.c_str(), "MachineID") == 0;
}

Explanation ExplainCall(const host::Module& module, const std::string& call) {
    Explanation explained;
    explained.call = call;
    host::CallResult result;
    std::vector<std::string> calls = RecordedCalls(module, call, result);
    explained.value = result.value;
    explained.error = result.error;
    auto machine = macos::CurrentMachine(FactsNeeded(calls), macos::Origins::Given);
    explained.facts = FactsOfCalls(calls, machine);
    if (explained.value) explained.reason = FallbackReason(call, *explained.value, explained.facts);
    explained.machine = std::move(machine);
    return explained;
}

MachineIDExplanation ExplainMachineID(const host::Module& module) {
    MachineIDExplanation out;
    out.call.call = "MachineID";
    host::CallResult result;
    std::vector<std::string> calls = RecordedCalls(module, "MachineID", result);
    out.call.value = result.value;
    out.call.error = result.error;
    auto machine = macos::CurrentMachine(FactsNeeded(calls), macos::Origins::Given);

    // The pieces' calls, in order: the disk's search, then two searches of the platform expert
    // device, then the processor type.
    std::vector<std::vector<std::string>> parts(3);
    size_t part = 0;
    for (auto& line : calls) {
        if (line == "IOServiceMatching(IOPlatformExpertDevice)" && part < 2) ++part;
        if (line == "Gestalt('cput')") break;
        parts[part].push_back(std::move(line));
    }
    out.hashed = kMachineIDPrefix;
    for (size_t i = 0; i < std::size(kMachineIDPieces); ++i) {
        const PieceRow& row = kMachineIDPieces[i];
        MachineIDPiece piece{row.name, row.method, row.missing, {}, {}};
        if (i == 3) {
            piece.explained = ExplainCall(module, row.method);
            if (piece.explained.value)
                if (auto* text = std::get_if<host::StringValue>(&*piece.explained.value))
                    piece.bytes = text->bytes;
        } else {
            Explanation& e = piece.explained;
            e.call = row.method;
            e.facts = FactsOfCalls(parts[i], machine);
            e.machine = machine;
            piece.bytes = PieceBytes(i, e.facts, *machine);
            uint32_t encoding = i == 2 ? 0x0600 : 0x08000100;  // the model is ASCII
            e.value = piece.bytes ? host::Value(host::StringValue{*piece.bytes, encoding})
                                  : host::Value(host::NullString{});
            e.reason = FallbackReason(row.method, *e.value, e.facts);
        }
        if (piece.bytes) out.hashed += *piece.bytes;
        out.pieces.push_back(std::move(piece));
    }
    out.digest = DigestText(out.hashed);
    return out;
}

std::vector<std::string> ExplanationLines(const Explanation& explained,
                                          const MachineIDExplanation* machineID) {
    std::vector<std::string> lines;
    if (!explained.value) {
        lines.push_back(host::Printable(explained.call) + ": " + host::Printable(explained.error));
        return lines;
    }
    lines.push_back(host::Printable(explained.call) + " = " + host::ValueText(*explained.value));
    if (!explained.reason.empty()) lines.push_back("  reason: " + host::Printable(explained.reason));
    auto facts = [&lines](const Explanation& e, const std::string& indent) {
        for (size_t i = 0; i < e.facts.size(); ++i) {
            lines.push_back(indent + host::Printable(e.facts[i].call));
            // An entry found is named by the call itself.
            if (e.facts[i].key.kind != FactKey::Kind::Entry)
                lines.push_back(indent + "  answer: " + host::Printable(e.facts[i].answer));
            if (!e.facts[i].reason.empty())
                lines.push_back(indent + "  reason: " + host::Printable(e.facts[i].reason));
            lines.push_back(indent + "  from: " + host::Printable(OriginTextOf(e, i)));
        }
    };
    if (!machineID) {
        facts(explained, "  ");
        return lines;
    }
    size_t number = 1;
    for (const auto& piece : machineID->pieces) {
        std::string head = "  piece " + std::to_string(number++) + ", " + piece.name + " (" +
                           piece.method + "): ";
        if (piece.bytes)
            lines.push_back(head + host::ValueText(*piece.explained.value) + ", bytes " +
                            SpacedHex(*piece.bytes));
        else
            lines.push_back(head + piece.missing);
        if (!piece.explained.reason.empty())
            lines.push_back("    reason: " + host::Printable(piece.explained.reason));
        facts(piece.explained, "    ");
    }
    lines.push_back("  hashed: " + SpacedHex(machineID->hashed));
    const auto* answer = std::get_if<host::StringValue>(&*explained.value);
    bool same = answer && answer->bytes == machineID->digest;
    lines.push_back("  digest: " + machineID->digest + (same ? "" : " (not the answer above)"));
    return lines;
}

nlohmann::json ExplanationJson(const Explanation& explained,
                               const MachineIDExplanation* machineID) {
    nlohmann::json out = nlohmann::json::object();
    out["call"] = TextJson(explained.call);
    if (!explained.value) {
        out["value"] = nullptr;
        out["error"] = TextJson(explained.error);
        return out;
    }
    out["value"] = ValueJson(*explained.value);
    if (!explained.reason.empty()) out["reason"] = TextJson(explained.reason);
    auto facts = [](const Explanation& e) {
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = 0; i < e.facts.size(); ++i) {
            nlohmann::json origin = OriginJsonOf(e, i);
            origin["text"] = TextJson(OriginTextOf(e, i));
            nlohmann::json one = {{"serviceCall", TextJson(e.facts[i].call)},
                                  {"answer", TextJson(e.facts[i].answer)},
                                  {"origin", origin}};
            if (!e.facts[i].reason.empty()) {
                one["reason"] = TextJson(e.facts[i].reason);
                if (e.facts[i].reasonOrigin.Given() && e.machine)
                    one["reasonOrigin"] = ReasonOriginJson(e.facts[i].reasonOrigin, *e.machine);
            }
            list.push_back(one);
        }
        return list;
    };
    if (!machineID) {
        out["facts"] = facts(explained);
        return out;
    }
    nlohmann::json pieces = nlohmann::json::array();
    for (const auto& piece : machineID->pieces) {
        nlohmann::json one = {{"piece", piece.name}, {"method", piece.method}};
        if (piece.bytes) {
            one["value"] = ValueJson(*piece.explained.value);
            one["hex"] = codecs::HexOfBytes(*piece.bytes);
        } else {
            one["value"] = nullptr;
            one["leftOut"] = piece.missing;
        }
        if (!piece.explained.reason.empty()) one["reason"] = TextJson(piece.explained.reason);
        one["facts"] = facts(piece.explained);
        pieces.push_back(one);
    }
    out["pieces"] = pieces;
    out["hashed"] = codecs::HexOfBytes(machineID->hashed);
    out["digest"] = machineID->digest;
    return out;
}

int RunExplain(const host::Module& module, const std::vector<std::string>& calls, bool json,
               FILE* out) {
    int status = 0;
    bool written = true;
    for (const auto& call : calls) {
        std::optional<MachineIDExplanation> machineID;
        if (IsMachineIDCall(call)) {
            machineID = ExplainMachineID(module);
            machineID->call.call = call;
        }
        // For MachineID the answer already obtained is reused, so the line with the value and the
        // pieces come from the same evaluation.
        Explanation explained = machineID ? machineID->call : ExplainCall(module, call);
        // A failed call sets the status but does not stop the loop; the calls after it are still
        // explained.
        if (!explained.value) status = 2;
        const MachineIDExplanation* pieces = machineID ? &*machineID : nullptr;
        if (json) {
            std::string text = JsonText(ExplanationJson(explained, pieces), false) + "\n";
            written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && written;
        } else {
            for (const auto& line : ExplanationLines(explained, pieces))
                written = std::fprintf(out, "%s\n", line.c_str()) >= 0 && written;
        }
    }
    written = std::fflush(out) == 0 && written;
    // A failed write outranks a failed call, so 4 replaces 2 when both happened.
    return written ? status : 4;
}

}  // namespace cli
