// Holds the machine in force: a described one, fixed, or a source. Services take the facts they
// need per call, so a machine installed while another thread is inside a call never changes that
// call's answers half-way.
#include "macos/model/Machine.h"

#include <atomic>
#include <mutex>

namespace macos {
namespace {

struct InForce {
    std::shared_ptr<const Machine> described;  // null: the source answers
    std::shared_ptr<MachineSource> source;
};

std::mutex gMachineLock;
InForce gInForce;

// The calls the machine in force fails on request, and how many calls of each were made since it
// was installed. The flag keeps every call cheap while no machine names one.
std::atomic<bool> gAnyFailing{false};
std::mutex gFailingLock;
std::map<std::string, CallFailure> gFailing;
std::map<std::string, uint32_t> gCallsMade;

void ScheduleFailures(const std::map<std::string, CallFailure>& failing) {
    std::lock_guard<std::mutex> hold(gFailingLock);
    gFailing = failing;
    gCallsMade.clear();
    gAnyFailing.store(!gFailing.empty());
}

InForce Current() {
    std::lock_guard<std::mutex> hold(gMachineLock);
    if (!gInForce.described && !gInForce.source) gInForce.source = DefaultSource();
    return gInForce;
}

}  // namespace

void InstallMachine(Machine machine) {
    ScheduleFailures(machine.failingCalls);
    auto installed = std::make_shared<const Machine>(std::move(machine));
    std::lock_guard<std::mutex> hold(gMachineLock);
    gInForce = {std::move(installed), nullptr};
}

void InstallSource(std::shared_ptr<MachineSource> source) {
    ScheduleFailures({});
    std::lock_guard<std::mutex> hold(gMachineLock);
    gInForce = {nullptr, std::move(source)};
}

std::shared_ptr<const Machine> CurrentMachine(Facts wanted, Origins origins) {
    InForce inForce = Current();
    if (inForce.described) return inForce.described;
    return std::make_shared<const Machine>(inForce.source->Read(wanted, origins));
}

Machine DescribeMachineInForce() {
    InForce inForce = Current();
    if (inForce.described) return *inForce.described;
    return inForce.source->Read(Facts::All, Origins::LeftOut);
}

bool FailsOnRequest(const char* call) {
    if (!gAnyFailing.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> hold(gFailingLock);
    auto found = gFailing.find(call);
    if (found == gFailing.end()) return false;
    uint32_t made = gCallsMade[call]++;
    const CallFailure& when = found->second;
    if (made < when.successes) return false;
    return when.failures == CallFailure::kEveryLaterCall || made - when.successes < when.failures;
}

}  // namespace macos
