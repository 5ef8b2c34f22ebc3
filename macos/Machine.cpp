// Holds the installed machine. Services take a snapshot per call, so a machine installed while
// another thread is inside a call never changes that call's answers half-way.
#include "macos/Machine.h"

#include <mutex>

namespace macos {
namespace {
std::mutex gMachineLock;
std::shared_ptr<const Machine> gMachine;
}  // namespace

void InstallMachine(Machine machine) {
    auto installed = std::make_shared<const Machine>(std::move(machine));
    std::lock_guard<std::mutex> hold(gMachineLock);
    gMachine = std::move(installed);
}

std::shared_ptr<const Machine> CurrentMachine() {
    std::lock_guard<std::mutex> hold(gMachineLock);
    if (!gMachine) gMachine = std::make_shared<const Machine>(LiveMachine());
    return gMachine;
}

}  // namespace macos
