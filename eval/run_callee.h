// The body of a script call whose arguments are already in order: the
// frame, the locals and the compiled body set up inline, shared by the
// compiled callers' direct path and by CallScript.
#pragma once
#include <cstdint>
#include "eval/calls.h"
#include "eval/interpreter.h"
#include "eval/run_compiled.h"
#include "frontend/functiontable.h"

// Locals of a directly called body live in the caller's machine frame up to
// this many; a body with more goes through RunBody.
constexpr uint32_t kDirectLocals = 16;

// The callee's body in a frame of its own; returns the handed result, or
// null for none or a number put in `*number`. A compiled body runs here,
// without RunBody's steps for first calls.
[[gnu::always_inline]] inline VarRef* RunCallee(Interpreter* caller, FunctionRecord* callee, VarRef** refs,
                         uint32_t count, ImmediateResult* number) {
    Interpreter* frame = AcquireFrame();
    InitCallFrame(frame, caller, callee, nullptr, count);
    frame->immediateResult = number;
    frame->argRefs = refs;
    const CompiledFunction* code = callee->compiled;
    uint32_t localCount = static_cast<uint32_t>(callee->nameCount - callee->paramCount);
    if (code && localCount <= kDirectLocals) {
        VarRef* locals[kDirectLocals];
        for (uint32_t i = 0; i < localCount; i++) locals[i] = nullptr;
        frame->locals = locals;
        RunContext inner{frame, frame->run, locals, localCount, refs, count};
        RunCompiledBody(inner, code);
        for (uint32_t i = 0; i < localCount; i++)
            if (locals[i]) FreeVar(locals[i]);
    } else {
        RunBody(frame, callee);
    }
    PassStatus(caller, frame);
    // A script body hands its result over (a return copies or moves it), so
    // nothing of the callee's arguments is lent out through it.
    VarRef* result = frame->result;
    // All that DestroyInterpreter does for a frame that owns nothing.
    if (caller->child == frame) caller->child = nullptr;
    ReleaseFrame(frame);
    return result;
}

