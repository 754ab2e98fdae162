// Creating, running and destroying instances of the Interpreter record.
#pragma once
#include <cstdlib>
#include "reports/instance.h"
#include "host/memory.h"
#include "eval/process_state.h"

Interpreter* CreateRootInterpreter();
void InitFrame(Interpreter* record, Interpreter* parent, FunctionRecord* function,
               OperandStack* args, uint32_t argCount, uint8_t owns);

// Call frames are recycled through the process's free list (InitFrame or
// InitCallFrame sets every field of one). Under AddressSanitizer each is
// its own allocation, so a frame used after its call is caught.

inline Interpreter* AcquireFrame() {
    Interpreter* frame = freeFrames;
    if (!frame) return static_cast<Interpreter*>(CheckedCalloc(1, sizeof(Interpreter)));
    freeFrames = frame->nextFree;
    return frame;
}

inline void ReleaseFrame(Interpreter* frame) {
#if defined(__SANITIZE_ADDRESS__)
    free(frame);
#else
    frame->nextFree = freeFrames;
    freeFrames = frame;
#endif
}

// The state of one run of a function that every frame starts with, the
// root of an instance and a call alike.
inline void ResetRunState(Interpreter* record, FunctionRecord* function, OperandStack* args,
                          uint32_t argCount) {
    record->child = nullptr;
    record->function = function;
    record->args = args;
    record->argCount = argCount;
    record->argRefs = nullptr;
    record->immediateResult = nullptr;
    record->result = nullptr;
    record->resultMode = RESULT_HANDED;
    record->locals = nullptr;
    record->status = STATUS_RUNNING;
    record->exitCode = 0;
    record->libraryData = nullptr;
    record->serial = ++lastFrameSerial;
}

// What InitFrame does for a call frame that owns nothing, inline: a script
// call pays for these stores on every call.
inline void InitCallFrame(Interpreter* record, Interpreter* parent, FunctionRecord* function,
                          OperandStack* args, uint32_t argCount) {
    record->macros = parent->macros;
    record->globals = parent->globals;
    record->environment = parent->environment;
    record->functions = parent->functions;
    record->libraries = parent->libraries;
    record->exitList = parent->exitList;
    record->position = parent->position;
    record->sourceName = parent->sourceName;
    record->sourceLine = parent->sourceLine;
    record->run = parent->run;
    record->parent = parent;
    record->owns = 0;
    record->depth = parent->depth + 1;
    ResetRunState(record, function, args, argCount);
    parent->child = record;
}
void DestroyInterpreter(Interpreter* record);
void RequestExit(Interpreter* interp, int32_t code);
// Argument words handed over as they stand (the process's own argv, a spawn
// vector): a file run takes them instead of splitting its text again, so a
// word keeps its quotes and blanks. words[0] names the source file.
struct ArgumentWords {
    int count;
    const char* const* words;
};

bool RunProgram(Interpreter* interp, const char* text, bool newInstance, int flags,
                Interpreter* localsFrom, int32_t* exitCode,
                const ArgumentWords* given = nullptr);

// The built-in library sits above the evaluator, so it lends these to create,
// copy and free an instance's tables and to find and call a built-in. Without
// them (a test that links no library) an instance simply has no built-ins.
struct LibFunction;
struct LibraryHooks {
    void (*registerTables)(Interpreter* root);
    void (*inherit)(Interpreter* record, const Interpreter* parent);
    void (*release)(Interpreter* record);
    FunctionRecord* (*find)(const Interpreter* frame, const char* name);  // a new record or null
    void (*call)(Interpreter* frame, const LibFunction* entry, void* libraryData);
};
void SetLibraryHooks(const LibraryHooks* hooks);
const LibraryHooks* Libraries();  // null until set
