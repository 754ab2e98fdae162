// Ending the program: exit, atexit and abort.
#include "host/signals.h"
#include "eval/calls.h"
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"
#include "lib/std/utilities.h"

void LibExit(Interpreter* frame) {
    VarRef* status = GetArg(frame, 0, CHECK_NUMERIC);
    if (status != nullptr) RequestExit(frame, GetLong(status));
}

// Runs at the end of the instance, newest first; the result is discarded.
static void RunExitFunction(Interpreter* instance, void* data) {
    OperandStack* args = NewArgList();
    CallWithResult(instance, static_cast<FunctionRecord*>(data), args, nullptr);
    FreeArgList(args);
}

// Call frames carry copies of the instance's list head, so the callback goes
// into the record that owns the list.
static Interpreter* ExitListOwner(Interpreter* frame) {
    Interpreter* record = frame;
    while (record->parent != nullptr && !(record->owns & OWNS_EXITLIST)) record = record->parent;
    return record;
}

void LibAtexit(Interpreter* frame) {
    VarRef* name = GetArg(frame, 0, CHECK_TEXT);
    if (name == nullptr) return;
    FunctionRecord* function = FindFunction(frame, TextOf(BytesFrom(name)), true);
    if (function == nullptr) return;
    Interpreter* owner = ExitListOwner(frame);
    ExitCallback* callback = static_cast<ExitCallback*>(CheckedCalloc(1, sizeof(ExitCallback)));
    callback->callback = RunExitFunction;
    callback->data = function;
    callback->next = owner->exitList;
    owner->exitList = callback;
}

// A true argument stops this program and every enclosing one, as a
// termination signal does; otherwise an error without a message.
void LibAbort(Interpreter* frame) {
    if (ArgCount(frame) == 1) {
        VarRef* quiet = GetArgRaw(frame, 0);
        if (quiet == nullptr) return;
        int truth = 0;
        if (!GetBool(quiet, frame, &truth)) return;
        if (truth) {
            BreakRequested = 1;
            TerminateRequested = 1;
            return;
        }
    }
    ReportError(frame, MSG_NONE);
}
