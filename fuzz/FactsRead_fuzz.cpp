// Any machine file and any call-log lines: the facts found for the lines, their answers and
// origins, never a crash, a hang or an exception, and origins in JSON that read back. The input
// is the machine file, a NUL, then the lines.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/FactsRead.h"
#include "cli/JsonOutput.h"
#include "fuzz/FuzzInput.h"
#include "macos/sources/described/formats/MachineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::Parts(fuzz::Text(data, size), 2);
    auto read = macos::described::ReadMachineFile(parts[0]);
    auto machine = std::make_shared<macos::Machine>(read.error ? macos::Machine{} : read.machine);
    // Every origin points at a file of the table, as a load leaves them.
    machine->origins.sources = {"machine.json"};
    std::vector<std::string> lines;
    std::string_view rest = parts[1];
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    std::shared_ptr<const macos::Machine> shared = machine;
    for (const auto& fact : cli::FactsOfCalls(lines, shared)) {
        std::string text = cli::OriginText(fact, *shared);
        nlohmann::json origin = cli::OriginJson(fact, *shared);
        origin["text"] = cli::TextJson(text);
        origin["answer"] = cli::TextJson(fact.answer);
        auto back = nlohmann::json::parse(cli::JsonText(origin), nullptr, false);
        if (back.is_discarded()) std::abort();
    }
    return 0;
}
