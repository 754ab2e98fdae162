// The break handler: Ctrl+C (SIGINT), Ctrl+Break (SIGQUIT) and termination
// (SIGTERM) only raise flags that the interpreter polls.
#include "host/signals.h"
#include "host/terminal.h"

static void OnSignal(int number) {
    BreakRequested = 1;
    if (number == SIGTERM) {
        TerminateRequested = 1;
        // A second termination kills the process outright: the terminal
        // must be the user's again before that can happen.
        RestoreTerminal();
    }
}

// No SA_RESTART: a read or sleep that the signal interrupts must return, so
// that the interpreter gets to look at the flags; a restarted read would
// wait for input that may never come.
void InstallBreakHandler() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGQUIT, &action, nullptr);
    // A second termination request ends the process the ordinary way.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
}

namespace {
struct InstallAtStart {
    InstallAtStart() { InstallBreakHandler(); }
} installAtStart;
}  // namespace
