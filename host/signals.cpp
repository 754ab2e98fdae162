// The break handler: Ctrl+C (SIGINT), Ctrl+Break (SIGQUIT) and termination
// (SIGTERM) only raise flags that the interpreter polls.
#include "host/signals.h"
#include "host/terminal.h"

volatile sig_atomic_t BreakRequested = 0;
volatile sig_atomic_t TerminateRequested = 0;

static void OnSignal(int number) {
    BreakRequested = 1;
    if (number == SIGTERM) {
        TerminateRequested = 1;
        // A second termination kills the process outright: the terminal
        // must be the user's again before that can happen.
        RestoreTerminal();
    }
}

void InstallBreakHandler() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGQUIT, &action, nullptr);
    // A second termination request ends the process the ordinary way.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
}

namespace {
struct InstallAtStart {
    InstallAtStart() { InstallBreakHandler(); }
} installAtStart;
}  // namespace
