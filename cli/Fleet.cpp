#include "cli/Fleet.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "cli/Columns.h"
#include "cli/FleetRecord.h"
#include "cli/FreshPlugin.h"
#include "cli/JsonOutput.h"
#include "cli/Meaningless.h"
#include "cli/PlainValue.h"
#include "cli/StandardError.h"
#include "cli/StandardOutput.h"
#include "host/PluginFaults.h"
#include "host/Registry.h"
#include "host/TextOutput.h"
#include "macos/sources/described/assembly/Fleet.h"

namespace cli {

const std::vector<std::string>& DefaultFleetCalls() {
    static const std::vector<std::string> kCalls = {
        "MacModel",  "MacSerialNumber",  "OSVersionString", "PhysicalRAM", "ProcessorCount",
        "CPUSpeed",  "MACAddressString", "HardDiscSerial",  "MachineID",
    };
    return kCalls;
}

namespace {

using macos::described::FleetMac;
using macos::described::FleetUnit;

enum Status { kDone = 0, kTrouble = 2, kPluginFault = 3, kNotWritten = 4 };

// A worker answers this many Macs, then ends and another takes its place: every load maps a
// copy of the plugin that is never unmapped, so a long-lived worker would grow with the fleet.
constexpr size_t kMostLoadsAWorker = 64;
// A record's warnings past this many are counted on standard error, not printed.
constexpr size_t kMostWarningsShown = 50;

// --- The worker --------------------------------------------------------------------------

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote > 0)
            done += size_t(wrote);
        else if (wrote < 0 && errno != EINTR)
            return false;
    }
    return true;
}

// Reads exactly that many bytes; false at the end of the pipe or on an error.
bool ReadAll(int fd, char* into, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, into + done, size - done);
        if (got > 0)
            done += size_t(got);
        else if (got == 0 || errno != EINTR)
            return false;
    }
    return true;
}

FleetRecord Failed(FleetRecord record, const std::vector<std::string>& calls, std::string reason) {
    record.failed = true;
    record.warnings.insert(record.warnings.begin(), std::move(reason));
    record.cells.assign(calls.size(), std::nullopt);
    for (const auto& call : calls) record.calls.push_back(JsonText(CallJson(call, {}), false));
    return record;
}

// One Mac on a load of its own: the calls, and MachineID whatever they are.
FleetRecord Answer(FleetMac& mac, const FleetRun& run) {
    FleetRecord record;
    record.name = mac.name;
    record.files = mac.files;
    record.warnings = std::move(mac.loaded.warnings);
    record.serial = mac.identity.serial.value_or("");
    record.uuid = mac.identity.uuid.value_or("");
    if (mac.loaded.error) {
        std::string reason = *mac.loaded.error;
        for (const auto& detail : mac.loaded.errorDetails) reason += "; " + detail;
        return Failed(std::move(record), run.calls, reason);
    }
    std::string error;
    auto module = ModuleOnMachine(std::move(mac.loaded.machine), run.pluginPath, run.settings, error);
    if (!module) return Failed(std::move(record), run.calls, error);
    for (const auto& call : run.calls) {
        host::CallResult result = host::Evaluate(*module, call);
        bool null = !result.value || std::holds_alternative<host::NullString>(*result.value);
        record.cells.push_back(null ? std::nullopt
                                    : std::optional<std::string>(PlainValueText(*result.value)));
        record.calls.push_back(JsonText(CallJson(call, result), false));
    }
    host::CallResult id = host::Evaluate(*module, "MachineID");
    if (id.value) {
        if (const auto* text = std::get_if<host::StringValue>(&*id.value)) record.machineID = text->bytes;
        if (auto warning = MeaninglessAnswer("MachineID", *id.value)) {
            record.meaninglessID = true;
            record.warnings.push_back(*warning);
        }
    }
    record.faults = host::PluginFaultsAtExit();
    return record;
}

// Reads unit numbers from `commands` until its end, and sends each unit's records and its counts
// on `results`. Never returns.
[[noreturn]] void WorkerMain(int commands, int results, const FleetRun& run,
                             const std::vector<FleetUnit>& units) {
    for (;;) {
        char number[4];
        if (!ReadAll(commands, number, sizeof number)) _exit(0);
        uint32_t index = 0;
        for (int i = 0; i < 4; ++i) index |= uint32_t(uint8_t(number[i])) << (8 * i);
        if (index >= units.size()) _exit(1);
        auto read = macos::described::ReadFleetUnit(units[index]);
        for (auto& mac : read.macs)
            if (!WriteAll(results, EncodeFleetMessage(Answer(mac, run)))) _exit(1);
        FleetUnitDone done{read.filesRead, read.passedOver, read.unreadable, read.ofNone, read.error};
        if (!WriteAll(results, EncodeFleetMessage(done))) _exit(1);
    }
}

// --- The parent --------------------------------------------------------------------------

struct Worker {
    pid_t pid = -1;
    int commands = -1, results = -1;
    std::string buffer;
    std::optional<size_t> unit;  // the unit it was handed and has not finished
    size_t loads = 0;            // the Macs it answered, each on a load of the plugin of its own
};

struct UnitState {
    std::vector<FleetRecord> records;
    bool done = false;
    FleetUnitDone counts;
    std::optional<std::string> failure;  // its worker ended or broke before it was done
};

void CloseWorker(Worker& worker) {
    if (worker.commands >= 0) close(worker.commands);
    if (worker.results >= 0) close(worker.results);
    worker.commands = worker.results = -1;
}

// Starts a worker; false when no pipe or process can be made.
bool Spawn(Worker& worker, std::vector<Worker>& workers, const FleetRun& run,
           const std::vector<FleetUnit>& units) {
    int commands[2], results[2];
    if (pipe2(commands, O_CLOEXEC) != 0) return false;
    if (pipe2(results, O_CLOEXEC) != 0) {
        close(commands[0]);
        close(commands[1]);
        return false;
    }
    // Nothing the parent buffered is printed twice: the child ends with _exit, but flushing first
    // keeps the two from sharing a half-written buffer at all.
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // The kernel ends the worker when the parent ends, however it ends (an interrupt, SIGPIPE,
        // SIGKILL), so no worker outlives it; a parent that ended before this took effect is seen.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Each worker holds its own ends alone: a worker that held another's command pipe would
        // keep that pipe from ending when the parent closes it.
        for (auto& other : workers) CloseWorker(other);
        close(commands[1]);
        close(results[0]);
        // Only the parent prints; whatever a worker might print goes nowhere.
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        WorkerMain(commands[0], results[1], run, units);
    }
    close(commands[0]);
    close(results[1]);
    if (pid < 0) {
        close(commands[1]);
        close(results[0]);
        return false;
    }
    fcntl(results[0], F_SETFL, fcntl(results[0], F_GETFL) | O_NONBLOCK);
    worker = Worker{pid, commands[1], results[0], {}, std::nullopt};
    return true;
}

// How the worker ended, reaped: "ended by signal 9", "exited with status 1".
std::string Reaped(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

std::string Counted(uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

class Fleet {
  public:
    Fleet(const FleetRun& run, std::vector<FleetUnit> units, size_t passedOver)
        : run_(run), units_(std::move(units)), states_(units_.size()), passedOver_(passedOver) {}

    int Run() {
        auto started = std::chrono::steady_clock::now();
        workers_.resize(std::min<size_t>(run_.jobs, units_.size()));
        // Units beyond the next to print that may be handed out: enough to keep every worker busy
        // behind a slow unit, few enough that what waits to be printed stays small.
        const size_t window = 2 * workers_.size() + 1;
        while (printed_ < units_.size() && !stop_) {
            for (auto& worker : workers_) {
                // The parent retires a worker between units, so none is handed a unit it would
                // not take: its commands end, it exits, and another takes its place.
                if (worker.pid >= 0 && !worker.unit && worker.loads >= kMostLoadsAWorker) Retire(worker);
                if (worker.pid < 0 && next_ < units_.size() && !Spawn(worker, workers_, run_, units_)) {
                    if (Busy() == 0) return Abandon("no worker process can be started: " +
                                                    std::string(std::strerror(errno)));
                    continue;
                }
                if (worker.pid >= 0 && !worker.unit && next_ < units_.size() &&
                    next_ < printed_ + window)
                    Hand(worker);
            }
            Wait();
            PrintReady();
        }
        for (auto& worker : workers_) {
            if (worker.pid < 0) continue;
            CloseWorker(worker);
            if (stop_) kill(worker.pid, SIGKILL);
            Reaped(worker.pid);
        }
        if (stop_) return status_;
        if (run_.form == FleetForm::kText && rows_.size() > 1) Print(AlignedColumns(rows_));
        if (!FlushStandardOutput()) return kNotWritten;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        Summary(seconds);
        return status_;
    }

  private:
    size_t Busy() const {
        size_t busy = 0;
        for (const auto& worker : workers_) busy += worker.pid >= 0;
        return busy;
    }

    void Hand(Worker& worker) {
        uint32_t index = uint32_t(next_);
        char number[4];
        for (int i = 0; i < 4; ++i) number[i] = char((index >> (8 * i)) & 0xFF);
        worker.unit = next_++;
        // Four bytes into an empty pipe never wait; a worker that is gone is seen on its results.
        WriteAll(worker.commands, std::string(number, sizeof number));
    }

    // Waits for any worker's results and takes what came.
    void Wait() {
        std::vector<pollfd> polled;
        std::vector<Worker*> of;
        for (auto& worker : workers_)
            if (worker.pid >= 0) {
                polled.push_back({worker.results, POLLIN, 0});
                of.push_back(&worker);
            }
        if (polled.empty()) return;
        if (poll(polled.data(), polled.size(), -1) < 0) return;  // interrupted: the loop asks again
        for (size_t i = 0; i < polled.size(); ++i)
            if (polled[i].revents) Take(*of[i]);
    }

    void Take(Worker& worker) {
        char chunk[64 * 1024];
        ssize_t got = read(worker.results, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (got <= 0) return Ended(worker, std::nullopt);
        worker.buffer.append(chunk, size_t(got));
        size_t at = 0;
        for (;;) {
            FleetMessage message;
            Taken taken = TakeFleetMessage(worker.buffer, at, message);
            if (taken == Taken::kIncomplete) break;
            if (taken == Taken::kBroken || !worker.unit) {
                kill(worker.pid, SIGKILL);
                return Ended(worker, std::string("sent what is no message"));
            }
            UnitState& state = states_[*worker.unit];
            if (auto* record = std::get_if<FleetRecord>(&message)) {
                ++worker.loads;
                state.records.push_back(std::move(*record));
            } else {
                state.counts = std::get<FleetUnitDone>(message);
                state.done = true;
                worker.unit.reset();
            }
        }
        worker.buffer.erase(0, at);
    }

    void Retire(Worker& worker) {
        CloseWorker(worker);
        Reaped(worker.pid);
        worker.pid = -1;
        worker.buffer.clear();
        worker.loads = 0;
    }

    // The worker's pipe ended: a worker that retired, or one that died with a unit in hand,
    // which is then a failed unit.
    void Ended(Worker& worker, std::optional<std::string> why) {
        CloseWorker(worker);
        std::string how = Reaped(worker.pid);
        worker.pid = -1;
        worker.buffer.clear();
        worker.loads = 0;
        if (!worker.unit) return;
        UnitState& state = states_[*worker.unit];
        state.failure = "its worker " + (why ? *why + " and " : std::string()) + how +
                        " before it was read whole";
        state.done = true;
        worker.unit.reset();
    }

    void PrintReady() {
        while (printed_ < units_.size() && states_[printed_].done && !stop_) {
            UnitState& state = states_[printed_];
            passedOver_ += state.counts.passedOver;
            filesRead_ += state.counts.filesRead;
            unreadable_ += state.counts.unreadable;
            ofNone_ += state.counts.ofNone;
            if (state.counts.unreadable) status_ = kTrouble;
            if (state.counts.error) {
                PrintErrorLine("plugin-host: " + *state.counts.error);
                status_ = kTrouble;
            }
            std::string text;
            for (auto& record : state.records) text += Printed(record);
            if (state.failure) {
                PrintErrorLine("plugin-host: " + units_[printed_].path + ": " + *state.failure);
                status_ = kTrouble;
            }
            UnitState().records.swap(state.records);
            ++printed_;
            // Values and JSON stream, each unit's lines written as soon as it is its turn.
            if (!text.empty()) {
                Print(text);
                if (!FlushStandardOutput()) {
                    status_ = kNotWritten;
                    stop_ = true;
                }
            }
        }
    }

    // The record's flags across the fleet, its warnings, and its output (the row of a text table
    // is kept for the end).
    std::string Printed(FleetRecord& record) {
        ++macs_;
        Flag(record);
        warnings_ += record.warnings.size();
        if (record.failed) {
            PrintErrorLine("plugin-host: " + record.name + ": " + record.warnings.front());
            status_ = kTrouble;
        }
        for (const auto& fault : record.faults) {
            PrintErrorLine("plugin-host: " + record.name + ": " + fault);
            faulted_ = true;
        }
        if (run_.form != FleetForm::kJson && !run_.quiet) {
            size_t shown = 0;
            for (size_t i = record.failed ? 1 : 0; i < record.warnings.size(); ++i)
                if (shown++ < kMostWarningsShown)
                    PrintErrorLine("plugin-host: warning: " + record.name + ": " + record.warnings[i]);
            if (shown > kMostWarningsShown)
                PrintErrorLine("plugin-host: warning: " + record.name + ": " +
                               std::to_string(shown - kMostWarningsShown) + " more warnings not shown");
        }
        std::string name = host::Printable(record.name);
        switch (run_.form) {
            case FleetForm::kText: {
                if (rows_.empty()) {
                    rows_.push_back({"MACHINE"});
                    for (const auto& call : run_.calls) rows_[0].push_back(host::Printable(call));
                }
                // A row is its cells' text: a few hundred bytes a Mac, kept to the end.
                std::vector<std::string> row = {name};
                for (const auto& cell : record.cells) row.push_back(cell ? *cell : "-");
                rows_.push_back(std::move(row));
                return "";
            }
            case FleetForm::kValues: {
                std::string line = name;
                for (const auto& cell : record.cells) line += "\t" + cell.value_or("");
                return line + "\n";
            }
            case FleetForm::kJson: {
                nlohmann::json files = nlohmann::json::array(), calls = nlohmann::json::array(),
                               warnings = nlohmann::json::array();
                for (const auto& file : record.files) files.push_back(TextJson(file));
                for (const auto& call : record.calls) {
                    nlohmann::json object = nlohmann::json::parse(call, nullptr, false);
                    calls.push_back(object.is_discarded() ? nlohmann::json(nullptr) : object);
                }
                for (const auto& warning : record.warnings) warnings.push_back(TextJson(warning));
                nlohmann::json line = {{"machine", TextJson(record.name)},
                                       {"files", files},
                                       {"calls", calls},
                                       {"warnings", warnings}};
                return JsonText(line, false) + "\n";
            }
        }
        return "";
    }

    // Adds the warnings that set the record beside an earlier one: the same Mac (its serial or
    // UUID again), or the same MachineID on a Mac of another serial. A MachineID of no fact is
    // the same everywhere and is flagged in its own record instead.
    void Flag(FleetRecord& record) {
        std::optional<std::string> same;
        if (!record.serial.empty() && bySerial_.count(record.serial)) same = bySerial_[record.serial];
        if (!same && !record.uuid.empty() && byUUID_.count(record.uuid)) same = byUUID_[record.uuid];
        if (same) {
            record.warnings.push_back("same Mac as " + *same);
            pairs_.push_back("same Mac: " + *same + " and " + record.name);
        } else if (!record.meaninglessID && !record.machineID.empty()) {
            auto earlier = byID_.find(record.machineID);
            if (earlier != byID_.end() && earlier->second.second != record.serial) {
                record.warnings.push_back("MachineID shared with " + earlier->second.first);
                pairs_.push_back("MachineID shared: " + earlier->second.first + " and " + record.name);
            }
        }
        if (!record.serial.empty()) bySerial_.emplace(record.serial, record.name);
        if (!record.uuid.empty()) byUUID_.emplace(record.uuid, record.name);
        if (!record.meaninglessID && !record.machineID.empty())
            byID_.emplace(record.machineID, std::make_pair(record.name, record.serial));
    }

    void Summary(double seconds) {
        if (run_.quiet) return;
        char time[32];
        std::snprintf(time, sizeof time, "%.2f s", seconds);
        PrintErrorLine("plugin-host: " + Counted(macs_, "Mac", "Macs") + "; " +
                       Counted(filesRead_, "file read", "files read") + ", " +
                       std::to_string(passedOver_) + " passed over, " + std::to_string(unreadable_) +
                       " could not be read, " + std::to_string(ofNone_) + " of no Mac; " +
                       Counted(pairs_.size(), "pair flagged", "pairs flagged") + "; " +
                       Counted(warnings_, "warning", "warnings") + "; " + time);
        for (const auto& pair : pairs_) PrintErrorLine("plugin-host:   " + pair);
    }

    // Nothing more can be done: every worker ended, the units not yet read named as one line.
    int Abandon(const std::string& why) {
        PrintErrorLine("plugin-host: " + why + "; " +
                       std::to_string(units_.size() - printed_) + " of the fleet's entries not read");
        stop_ = true;
        return kTrouble;
    }

  public:
    int Status() const { return status_ == kDone && faulted_ ? kPluginFault : status_; }

  private:
    const FleetRun& run_;
    std::vector<FleetUnit> units_;
    std::vector<UnitState> states_;
    std::vector<Worker> workers_;
    size_t next_ = 0, printed_ = 0;
    bool stop_ = false, faulted_ = false;
    int status_ = kDone;
    uint64_t macs_ = 0, filesRead_ = 0, passedOver_ = 0, unreadable_ = 0, ofNone_ = 0, warnings_ = 0;
    std::map<std::string, std::string> bySerial_, byUUID_;
    std::map<std::string, std::pair<std::string, std::string>> byID_;  // name and serial
    std::vector<std::string> pairs_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace

int RunFleet(const FleetRun& given) {
    FleetRun run = given;
    if (run.calls.empty()) run.calls = DefaultFleetCalls();
    auto listed = macos::described::ListFleetUnits(run.dirs);
    if (listed.error) {
        PrintErrorLine("plugin-host: --fleet " + *listed.error);
        return kTrouble;
    }
    Fleet fleet(run, std::move(listed.units), listed.passedOver);
    int status = fleet.Run();
    return status == kDone ? fleet.Status() : status;
}

}  // namespace cli
