// RunProgram: loads a program (file or text) into a new or the current
// instance, gives it _argc/_argv, runs its global code and main, and turns
// the outcome into an exit code.
#include <cstdlib>
#include <cstring>
#include <vector>
#include "frontend/commandwords.h"
#include "values/characters.h"
#include "host/signals.h"
#include "eval/boundprogram.h"
#include "eval/calls.h"
#include "frontend/functiontable.h"
#include "eval/interpreter.h"
#include "eval/interrupts.h"
#include "eval/runstate.h"
#include "reports/errors.h"
#include "frontend/tokenizer.h"
#include "values/datablock.h"
#include "values/operandstack.h"
#include "values/varlist.h"

namespace {



VarRef* NewGlobal(Interpreter* r, const char* name) {
    VarList* list = GlobalsForNewNames(r);
    if (RunningBoundProgram)
        if (VarRef* found = FindVar(list, name)) return found;
    return CreateVar(list, name);
}

// The command words: argv[0] is the source file (or the interpreter's own
// path when the text is code).
struct Words {
    int argc = 0;
    char** argv = nullptr;
};

// The words of a file run as they were given; a bound program's first word
// is its own path, as SplitArguments would make it.
void CopyGivenWords(const ArgumentWords* given, bool boundRun, Words* words) {
    int first = boundRun ? 1 : 0;
    words->argc = given->count + first;
    words->argv = static_cast<char**>(CheckedCalloc(size_t(words->argc) + 1, sizeof(char*)));
    if (first) words->argv[0] = ProgramPath();
    for (int i = 0; i < given->count; i++) words->argv[i + first] = CheckedStrdup(given->words[i]);
}

int DecideKind(char* copy, int flags, const ArgumentWords* given, bool boundRun, Words* words) {
    int kind = flags & INTERP_KIND_MASK;
    if (kind == 0) kind = INTERP_GUESS;
    if (given && (given->count > 0 || boundRun) && kind != INTERP_TEXT) {
        CopyGivenWords(given, boundRun, words);
        if (!boundRun) AddDefaultExtension(&words->argv[0]);
        return INTERP_FILE;
    }
    if (kind != INTERP_TEXT) {
        words->argv = SplitArguments(copy, &words->argc);
        if (kind == INTERP_GUESS)
            kind = words->argc > 0 && IsSourceFileName(words->argc, words->argv) ? INTERP_FILE
                                                                                 : INTERP_TEXT;
        if (kind == INTERP_FILE && words->argc == 0) kind = INTERP_TEXT;
        if (kind == INTERP_TEXT) {
            FreeArguments(words->argc, words->argv);
            words->argv = nullptr;
            words->argc = 0;
        }
    }
    if (kind == INTERP_TEXT) {
        words->argv = static_cast<char**>(CheckedCalloc(2, sizeof(char*)));
        words->argv[0] = ProgramPath();
        words->argc = 1;
    } else if (!boundRun) {
        AddDefaultExtension(&words->argv[0]);
    }
    return kind;
}

// A bound program's code comes from its own file, never from source.
bool LoadProgram(Interpreter* r, int kind, const char* text, Words* words, bool boundRun) {
    if (boundRun) {
        char* self = ProgramPath();
        LoadBoundProgram(r, self);
        free(self);
        return true;
    }
    return kind == INTERP_FILE ? LoadSourceFile(r, &words->argv[0]) : LoadSourceText(r, text);
}

void StoreText(VarRef* array, int32_t index, const char* text) {
    VarRef* row = NewElementRef(array, index);
    PutData(row, text, 0, static_cast<int32_t>(strlen(text)) + 1);
    FreeVar(row);
}

// _argc and _argv of a new instance; _argv[-1] is the interpreter's path.
void GiveArguments(Interpreter* r, const Words& words, VarRef** argcVar, VarRef** argvVar) {
    VarRef* count = NewGlobal(r, "_argc");
    SetType(count, r, KRO_INT, 0);
    SetLong(count, words.argc);
    VarRef* vector = NewGlobal(r, "_argv");
    SetType(vector, r, KRO_BYTE, 2);
    MakeString(vector->block);
    for (int i = 0; i < words.argc; i++) StoreText(vector, i, words.argv[i]);
    char* self = ProgramPath();
    StoreText(vector, -1, self);
    free(self);
    *argcVar = count;
    *argvVar = vector;
}

// A caller's parameters and locals made visible to the code run here as
// globals of the same names (entries that alias the caller's variables).
VarList* InheritLocals(Interpreter* r, Interpreter* localsFrom, bool newInstance) {
    FunctionRecord* fn = localsFrom->function;
    if (!fn || fn->kind != FUNCTION_SCRIPT || (fn->name && fn->name[0] == ':')) return nullptr;
    VarList* aliases = static_cast<VarList*>(CheckedCalloc(1, sizeof(VarList)));
    InitVarList(aliases, r->globals);
    for (int32_t i = 0; i < fn->nameCount; i++) {
        int32_t slot = i - fn->paramCount;
        if (slot < 0 && static_cast<uint32_t>(-(slot + 1)) >= localsFrom->argCount) continue;
        if (slot >= 0 && !localsFrom->locals) continue;
        VarRef* ref = SlotRef(localsFrom, slot);
        if (ref) AddAlias(aliases, ref, fn->names[i]);
    }
    r->globals = aliases;
    r->run->aliases.push_back({aliases, newInstance ? nullptr : r->functions});
    return aliases;
}

// Globals that the run created while the aliases stood in front of the
// instance's globals belong to the program: they move behind, keeping their
// VarRefs (code bound to them stays valid); only the aliases go.
void KeepCreatedGlobals(VarList* aliases, VarList* globals) {
    VarEntry** link = &aliases->head;
    while (VarEntry* e = *link) {
        if (e->kind == VAR_ALIAS) {
            link = &e->next;
            continue;
        }
        *link = e->next;
        LinkEntry(globals, e);
    }
    aliases->tail = link;
}

// The global code of a load into a running instance goes at once instead of
// waiting for the instance's end: its tokens may hold the caller's locals
// (aliases), which die when the caller returns. Nothing runs it any more and
// no call token can name it. RemoveGlobalInitialization put it first.
void FreeRetiredInitialization(FunctionTable* table) {
    FunctionNode* node = table->retired;
    table->retired = node->next;
    FreeFunctionRecord(node->record);
    free(node);
}

int32_t ValueAsExitCode(const VarRef* ref) {
    if (!IsScalarRef(ref) || ref->block->type < KRO_BYTE) return 0;
    return GetLong(ref);
}

// Calls one function of the program; false when the run must stop (error or
// exit), with the exit code already decided.
bool RunStep(Interpreter* r, FunctionRecord* function, OperandStack* args, uint32_t count,
             int32_t* code, bool* result) {
    bool hasValue = CallFunction(r, function, args, count);
    int s = r->status & STATUS_MASK;
    if (s == STATUS_ERROR) {
        *code = 255;
        *result = false;
    } else if (s == STATUS_EXIT) {
        *code = r->exitCode;
    } else if (hasValue) {
        *code = ValueAsExitCode(ItemRef(args->top));
    }
    ClearStack(args);
    return s == 0;
}

void RunLoaded(Interpreter* r, bool newInstance, const Words& words, int32_t* code,
               bool* result) {
    VarRef* argcVar = nullptr;
    VarRef* argvVar = nullptr;
    if (newInstance) GiveArguments(r, words, &argcVar, &argvVar);
    FunctionRecord* init = LookupFunction(r->functions, kGlobalInitName);
    if (!init) {
        RuntimeError(r, MSG_1403, kGlobalInitName);
        *code = 255;
        *result = false;
        return;
    }
    OperandStack args;
    InitStack(&args);
    if (!RunStep(r, init, &args, 0, code, result) || !newInstance) return;
    FunctionRecord* main = LookupFunction(r->functions, "main");
    if (!main) return;
    PushBorrowedRef(&args, argcVar);
    PushBorrowedRef(&args, argvVar);
    RunStep(r, main, &args, 2, code, result);
}

} // namespace

bool RunProgram(Interpreter* interp, const char* text, bool newInstance, int flags,
                Interpreter* localsFrom, int32_t* exitCode, const ArgumentWords* given) {
    char* copy = CheckedStrdup(text ? text : "");
    TrimBlanks(copy);
    Words words;
    // Only the run that main starts in a bound executable is the bound
    // program; programs it starts by name are read from their sources.
    bool boundRun = RunningBoundProgram && !interp->parent;
    int kind = DecideKind(copy, flags, given, boundRun, &words);

    VarList* outerGlobals = nullptr;
    if (flags & INTERP_NOINHERIT_GLOBAL) {
        outerGlobals = interp->globals;
        interp->globals = static_cast<VarList*>(CheckedCalloc(1, sizeof(VarList)));
        InitVarList(interp->globals, nullptr);
    }
    Interpreter* r = static_cast<Interpreter*>(CheckedCalloc(1, sizeof(Interpreter)));
    InitFrame(r, interp, nullptr, nullptr, 0, newInstance ? OWNS_ALL : 0);
    VarList* ownGlobals = r->globals;
    VarList* aliases = nullptr;
    if (localsFrom && !(flags & INTERP_NOINHERIT_LOCAL)) aliases = InheritLocals(r, localsFrom, newInstance);

    FunctionRecord* earlierInit = LookupFunction(r->functions, kGlobalInitName);
    bool loaded = LoadProgram(r, kind, copy, &words, boundRun);
    bool result = true;
    int32_t code = 0;
    if (!loaded || (r->status & STATUS_MASK) == STATUS_ERROR) {
        code = 255;
        result = false;
    } else if (BindTarget && !boundRun && !interp->parent) {
        char* self = ProgramPath();
        WriteBoundProgram(r, self, BindTarget);
        free(self);
    } else {
        RunLoaded(r, newInstance, words, &code, &result);
    }

    // Only the record this load added goes: an enclosing load keeps its own.
    if (LookupFunction(r->functions, kGlobalInitName) != earlierInit &&
        RemoveGlobalInitialization(r->functions) && !newInstance)
        FreeRetiredInitialization(r->functions);
    FreeArguments(words.argc, words.argv);
    if (aliases) {
        KeepCreatedGlobals(aliases, ownGlobals);
        r->run->aliases.pop_back();
        FreeVarList(aliases);
        free(aliases);
        r->globals = ownGlobals;
    }
    DestroyInterpreter(r);
    free(r);
    if (outerGlobals) {
        FreeVarList(interp->globals);
        free(interp->globals);
        interp->globals = outerGlobals;
    }
    free(copy);
    // A terminated program (termination signal, abort) did not succeed: its
    // status must not read as that of the break that stopped it. A break or
    // termination ends every enclosing program too, not only the innermost
    // Interpret; the driver or shell at the top then carries on.
    if (TerminateRequested) {
        RequestExit(interp, 255);
        code = 255;
    } else if (ProgramInterrupted) {
        if (interp->parent)
            RequestExit(interp, kInterruptedStatus);
        else
            ProgramInterrupted = false;
        code = kInterruptedStatus;
    }
    *exitCode = code;
    return result;
}
