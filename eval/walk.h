// The evaluator's step to the next token: NextToken inlined, since every
// operand and operator of a running program passes through it.
#pragma once
#include "eval/interpreter.h"
#include "frontend/token.h"

inline Token* StepToken(Token* t, Interpreter* f) {
    Token* n = t ? t->next : nullptr;
    while (n) {
        f->position = n;
        if (!IsMarker(n)) return n;
        n = n->next;
    }
    return nullptr;
}
