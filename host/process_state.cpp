// The process-wide records of host/ (see process_state.h for why each is
// the process's and not an instance's).
#include "host/process_state.h"

volatile sig_atomic_t BreakRequested = 0;
volatile sig_atomic_t TerminateRequested = 0;
TerminalRecord TheTerminal = {};
std::vector<pid_t> UnwaitedChildren;
SandboxRecord TheSandbox = {false, false, -1, nullptr, {}, false, 0, 0, nullptr, nullptr};
void (*OutOfMemoryHook)() = nullptr;
