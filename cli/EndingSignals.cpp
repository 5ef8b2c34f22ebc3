#include "cli/EndingSignals.h"

#include <unistd.h>

#include <csignal>
#include <ctime>

namespace cli {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t gCaught = 0;

void Note(int signal) { gCaught = signal; }

sigset_t Caught() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == &Note) sigaddset(&set, signal);
    }
    return set;
}

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

void CatchEndingSignals() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : kEndingSignals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        // No SA_RESTART: a write that waits for a slow reader comes back, so a round not yet
        // begun is given up at once.
        struct sigaction catching {};
        catching.sa_handler = &Note;
        sigemptyset(&catching.sa_mask);
        if (sigaction(signal, &catching, nullptr) == 0) sigaddset(&blocked, signal);
    }
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

bool EndingSignalCaught() { return gCaught != 0; }

void EndIfSignalled() {
    int signal = gCaught;
    if (!signal) return;
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    std::raise(signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);
}

EndingSignalsLetThrough::EndingSignalsLetThrough() {
    sigset_t caught = Caught();
    sigprocmask(SIG_UNBLOCK, &caught, nullptr);
}

EndingSignalsLetThrough::~EndingSignalsLetThrough() {
    sigset_t caught = Caught();
    sigprocmask(SIG_BLOCK, &caught, nullptr);
}

void SleepUnlessEnded(double seconds) {
    // The signals stay blocked while it sleeps and are taken as they come (sigtimedwait): no
    // handler runs, so one that comes just before the wait cuts it short too, and a sanitizer
    // that holds back handlers cannot keep the watch asleep.
    sigset_t caught = Caught();
    double end = Now() + seconds;
    for (;;) {
        EndIfSignalled();
        double left = end - Now();
        if (left <= 0) return;
        timespec wait{};
        wait.tv_sec = time_t(left);
        wait.tv_nsec = long((left - double(wait.tv_sec)) * 1e9);
        int signal = sigtimedwait(&caught, nullptr, &wait);
        if (signal > 0) gCaught = signal;
    }
}

}  // namespace cli
