/*
 * Hands a shared LiveSource to InstallSource, or reads once through a temporary whose caches die
 * with it.
 */
#include "macos/sources/live/LiveMachine.h"

#include <memory>

#include "macos/sources/live/LiveSource.h"

namespace macos {

void InstallLiveMachine(const std::string& root) {
    InstallSource(std::make_shared<live::LiveSource>(root));
}

Machine LiveMachine() { return live::LiveSource("/").Read(Facts::All, Origins::LeftOut); }

}  // namespace macos
