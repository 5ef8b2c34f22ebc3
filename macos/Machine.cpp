// Holds the machine in force: a described one, fixed, or the live source. Services take the facts
// they need per call, so a machine installed while another thread is inside a call never changes
// that call's answers half-way.
#include "macos/Machine.h"

#include <mutex>

#include "macos/live/LiveSource.h"

namespace macos {
namespace {

struct InForce {
    std::shared_ptr<const Machine> described;  // null: the live source answers
    std::shared_ptr<live::LiveSource> live;
};

std::mutex gMachineLock;
InForce gInForce;

InForce Current() {
    std::lock_guard<std::mutex> hold(gMachineLock);
    if (!gInForce.described && !gInForce.live)
        gInForce.live = std::make_shared<live::LiveSource>("/");
    return gInForce;
}

}  // namespace

void InstallMachine(Machine machine) {
    auto installed = std::make_shared<const Machine>(std::move(machine));
    std::lock_guard<std::mutex> hold(gMachineLock);
    gInForce = {std::move(installed), nullptr};
}

void InstallLiveMachine(const std::string& root) {
    auto source = std::make_shared<live::LiveSource>(root);
    std::lock_guard<std::mutex> hold(gMachineLock);
    gInForce = {nullptr, std::move(source)};
}

std::shared_ptr<const Machine> CurrentMachine(Facts wanted) {
    InForce inForce = Current();
    if (inForce.described) return inForce.described;
    return std::make_shared<const Machine>(inForce.live->Read(wanted));
}

Machine DescribeMachineInForce() {
    InForce inForce = Current();
    if (inForce.described) return *inForce.described;
    return inForce.live->Read(Facts::All);
}

Machine LiveMachine() { return live::LiveSource("/").Read(Facts::All); }

}  // namespace macos
