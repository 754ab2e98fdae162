// The Interpreter record as root instance, nested instance and call frame:
// construction with the shared part copied or replaced by owned lists,
// destruction with exit callbacks and library cleanups, and exit requests.
#include "eval/interpreter.h"
#include <cstdlib>
#include "eval/runstate.h"
#include "eval/stackcheck.h"
#include "frontend/functiontable.h"
#include "reports/errors.h"
#include "frontend/macros.h"
#include "values/environment.h"
#include "values/varlist.h"

namespace {

// Allocates a zeroed list and links it to `parent`. FreeOwnedVarList is its pair: it frees the
// list's contents and then the record itself.
VarList* NewVarList(VarList* parent) {
    VarList* list = static_cast<VarList*>(CheckedCalloc(1, sizeof(VarList)));
    InitVarList(list, parent);
    return list;
}

void FreeOwnedVarList(VarList* list) {
    FreeVarList(list);
    free(list);
}

// Newest first; a callback may register another one, which then runs too.
void RunExitCallbacks(Interpreter* record) {
    // The head is unlinked before its callback runs. A callback that registers another one pushes
    // it onto the head, and the next pass runs it. Status goes back to running before each
    // callback, because RequestExit ignores any request made while status is not running.
    while (record->exitList) {
        ExitCallback* callback = record->exitList;
        record->exitList = callback->next;
        record->status = STATUS_RUNNING;
        callback->callback(record, callback->data);
        free(callback);
    }
}

} // namespace

void SetLibraryHooks(const LibraryHooks* hooks) { InstalledLibraries = hooks; }

const LibraryHooks* Libraries() { return InstalledLibraries; }

// MarkStackBase runs first, so CheckStackSpace measures from this point. The root owns every table
// and gives each a null parent. Library tables are registered last, once the function table
// exists.
Interpreter* CreateRootInterpreter() {
    MarkStackBase();
    Interpreter* root = static_cast<Interpreter*>(CheckedCalloc(1, sizeof(Interpreter)));
    root->owns = OWNS_ALL;
    root->status = STATUS_RUNNING;
    root->serial = ++lastFrameSerial;
    root->run = NewRunState();
    root->environment = CreateEnvironmentList();
    root->macros = CreateMacroTable(nullptr);
    root->globals = NewVarList(nullptr);
    root->functions = CreateFunctionTable(nullptr);
    if (InstalledLibraries) InstalledLibraries->registerTables(root);
    return root;
}

// With a parent, the frame first shares all of the parent's tables. Each part named in `owns` is
// then replaced by a new list chained to the parent's list. Without a parent, the frame gets its
// own run state at depth 0.
void InitFrame(Interpreter* record, Interpreter* parent, FunctionRecord* function,
               OperandStack* args, uint32_t argCount, uint8_t owns) {
    if (parent) {
        InitCallFrame(record, parent, function, args, argCount);
    } else {
        record->parent = nullptr;
        record->depth = 0;
        record->run = NewRunState();
        ResetRunState(record, function, args, argCount);
    }
    record->owns = owns;
    if (owns & OWNS_MACROS) record->macros = CreateMacroTable(parent ? parent->macros : nullptr);
    if (owns & OWNS_GLOBALS) record->globals = NewVarList(parent ? parent->globals : nullptr);
    if (owns & OWNS_FUNCTIONS)
        record->functions = CreateFunctionTable(parent ? parent->functions : nullptr);
    if (owns & OWNS_EXITLIST) record->exitList = nullptr;
    if (owns & OWNS_LIBRARIES) {
        record->libraries = nullptr;
        // Libraries stay null unless there is both a parent and installed hooks.
        if (parent && InstalledLibraries) InstalledLibraries->inherit(record, parent);
    }
}

// Only owned parts are torn down. Exit callbacks run first, while the functions, globals and
// macros they may use still exist. The status is saved and restored so that the resets made during
// teardown do not hide the exit status the caller reads.
void DestroyInterpreter(Interpreter* record) {
    if (record->owns) {
        int16_t saved = record->status;
        if (record->owns & OWNS_EXITLIST) RunExitCallbacks(record);
        if (record->owns & OWNS_LIBRARIES) {
            record->status = STATUS_RUNNING;
            if (InstalledLibraries) InstalledLibraries->release(record);
        }
        if (record->owns & OWNS_FUNCTIONS) {
            FreeFunctionTable(record->functions);
            record->functions = nullptr;
        }
        if (record->owns & OWNS_GLOBALS) {
            FreeOwnedVarList(record->globals);
            record->globals = nullptr;
        }
        if (record->owns & OWNS_MACROS) {
            FreeMacroTable(record->macros);
            record->macros = nullptr;
        }
        record->status = saved;
    }
    // A frame with a parent shares the parent's environment and run state, so it only unlinks
    // itself. Only a parentless record frees the environment and run state.
    if (record->parent) {
        if (record->parent->child == record) record->parent->child = nullptr;
        return;
    }
    WriteESetAtEnd(record);
    FreeEnvironmentList(record->environment);
    record->environment = nullptr;
    FreeRunState(record->run);
    record->run = nullptr;
}

// The first request wins. For example, once an interrupt has set status 130, a later
// RequestExit(f, 1) changes nothing.
void RequestExit(Interpreter* interp, int32_t code) {
    if (interp->status != STATUS_RUNNING) return;
    interp->status = STATUS_EXIT;
    interp->exitCode = code;
}
