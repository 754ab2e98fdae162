// Built-ins that run code: Interpret (Kro code or a program from a string),
// suspend, Bound; and function, which calls a function named at run time.
#include "eval/calls.h"
#include "values/process_state.h"
#include "eval/interpreter.h"
#include "host/clock.h"
#include "lib/core/datalib.h"
#include "lib/core/library.h"
#include "values/varlist.h"

// Returns -1 without running anything while a bound program runs; otherwise it returns the
// program's exit code, or -1 when RunProgram fails.
void LibInterpret(Interpreter* frame) {
    if (RunningBoundProgram) {
        ReturnLong(frame, -1);
        return;
    }
    VarRef* code = GetArg(frame, 0, CHECK_TEXT);
    if (!code) return;
    int32_t flags = 0;
    if (ArgCount(frame) == 2) {
        VarRef* given = GetArg(frame, 1, CHECK_WHOLE);
        if (!given) return;
        flags = GetLong(given);
    }
    // INTERP_LOAD only chooses between a new instance and the current one, so RunProgram never
    // sees it. When neither FILE nor TEXT is given, both are allowed.
    int runFlags = flags & ~INTERP_LOAD;
    if ((runFlags & (INTERP_FILE | INTERP_TEXT)) == 0) runFlags |= INTERP_FILE | INTERP_TEXT;
    // Locals are inherited from the calling interpreter unless INTERP_NOINHERIT_LOCAL is set.
    Interpreter* localsFrom = (flags & INTERP_NOINHERIT_LOCAL) ? nullptr : ParentInterp(frame);
    int32_t exitCode = 0;
    bool newInstance = (flags & INTERP_LOAD) == 0;
    if (!RunProgram(frame, GetStringPtr(code), newInstance, runFlags, localsFrom, &exitCode))
        exitCode = -1;
    ReturnLong(frame, exitCode);
}

void LibSuspend(Interpreter* frame) {
    VarRef* ms = GetArg(frame, 0, CHECK_NUMERIC);
    if (!ms) return;
    int32_t n = GetLong(ms);
    // A wait of zero or less returns at once and nothing is returned to the script.
    if (n <= 0) return;
    SleepMilliseconds(n);
}

void LibBound(Interpreter* frame) { ReturnLong(frame, RunningBoundProgram ? 1 : 0); }

void LibFunctionCall(Interpreter* frame) {
    VarRef* name = GetArg(frame, 0, CHECK_TEXT);
    if (!name) return;
    // An unknown name returns before the argument list exists, so nothing needs freeing.
    // FreeArgList runs on every later path, and a result is copied back only when the call
    // succeeds and yields one.
    FunctionRecord* function = FindFunction(frame, GetStringPtr(name), true);
    if (!function) return;
    OperandStack* args = NewArgList();
    // Passed on as received: a variable given by reference stays one.
    for (uint32_t i = 1; i < ArgCount(frame); ++i) PushArg(args, GetArgRaw(frame, i), false);
    VarRef* result = nullptr;
    if (CallWithResult(frame, function, args, &result) && result)
        ReturnVar(frame, result, RESULT_COPIED);
    FreeArgList(args);
}
