// Ctrl+C between statements: the run ends as an exit with status 130.
#include "eval/interrupts.h"
#include <cstdio>
#include "eval/interpreter.h"
#include "host/signals.h"

// Process-wide: a break ends every program nested on this thread, so the
// flag is passed out through each enclosing run, not kept per instance.
bool ProgramInterrupted = false;

bool InterruptPending(Interpreter* f) {
    if (!BreakRequested) return false;
    BreakRequested = 0;
    fputs("\n^C\n", stdout);
    fflush(stdout);
    ProgramInterrupted = true;
    RequestExit(f, kInterruptedStatus);
    return true;
}
