// The runner of compiled functions: its context record and the evaluation
// of expression nodes, shared by the statement runner.
#pragma once
#include <cstdint>
#include "eval/compiled.h"
#include "eval/compiled_values.h"
#include "eval/interpreter.h"
#include "eval/runstate.h"

// What every step of a compiled body needs, passed as one record instead of
// a parameter list: the frame (status, position, arguments) and its locals.
struct RunContext {
    Interpreter* frame;
    RunState* run;       // the frame's run->, kept at hand for the hot paths
    VarRef** locals;
    uint32_t localCount;
    VarRef** argRefs;
    uint32_t argCount;   // 0 when the arguments are not in argRefs
    const char* label = nullptr;   // the label a goto looks for
};

// RunCompiled with the context already made by the caller (the direct path
// of script calls, which sets up the frame's locals itself).
void RunCompiledBody(RunContext& cx, const CompiledFunction* code);

// False after a raised error (or an exit request); *out is then unset.
// Locals, parameters and number constants, the commonest operands, are
// read here without a call.
[[gnu::always_inline]] inline bool Evaluate(RunContext& cx, const Node* n, Want want, Value* out) {
    if (n->kind == NODE_LOCAL) {
        int32_t slot = n->slot;
        VarRef* r = nullptr;
        if (slot >= 0) {
            if (static_cast<uint32_t>(slot) < cx.localCount) r = cx.locals[slot];
        } else {
            uint32_t index = static_cast<uint32_t>(-(slot + 1));
            if (index < cx.argCount) r = cx.argRefs[index];
        }
        if (r) {
            if (want == WANT_VALUE && LoadScalar(r, out)) return true;
            *out = RefValue(r);
            return true;
        }
    } else if (n->immediate && want == WANT_VALUE) {
        *out = n->immediate == 1 ? IntValue(n->integer) : FloatValue(n->number);
        return true;
    }
    return n->run(cx, n, want, out);
}
