// The runner of compiled functions: its context record and the evaluation
// of expression nodes, shared by the statement runner.
#pragma once
#include <cstdint>
#include "eval/compiled.h"
#include "eval/compiled_values.h"
#include "eval/interpreter.h"

// What every step of a compiled body needs, passed as one record instead of
// a parameter list: the frame (status, position, arguments) and its locals.
struct RunContext {
    Interpreter* frame;
    VarRef** locals;
    uint32_t localCount;
};

// What the consumer of an expression does with its value.
enum Want : uint8_t {
    WANT_VALUE,    // reads it now: a variable's number may come as immediate
    WANT_ITEM,     // may keep, change or pass it: variables stay references
    WANT_NOTHING   // drops it (expression statements)
};

// False after a raised error (or an exit request); *out is then unset.
bool Evaluate(RunContext& cx, const Node* n, Want want, Value* out);
