// Ctrl+C between statements: the run ends as an exit with status 130.
#include "eval/interrupts.h"
#include <cstdio>
#include "eval/interpreter.h"
#include "eval/process_state.h"
#include "host/signals.h"


bool InterruptPending(Interpreter* f) {
    if (!BreakRequested) return false;
    BreakRequested = 0;
    fputs("\n^C\n", stdout);
    fflush(stdout);
    ProgramInterrupted = true;
    RequestExit(f, kInterruptedStatus);
    return true;
}
