// Calls in compiled expressions: arguments evaluated and passed as the
// walk passes them, and a number result taken back as an immediate.
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/calls.h"
#include "eval/expressions.h"
#include "frontend/errors.h"
#include "frontend/functiontable.h"
#include "frontend/token.h"

namespace {

// Arguments are passed as the walk passes them: variables, elements and
// members by reference, everything else (and `=x`) as a copy.
bool PassArgument(RunContext& cx, OperandStack* args, const Node* arg, Value& v,
                  bool lendsLiteral) {
    bool forceCopy = arg->flags & NODE_FORCE_COPY;
    if (IsImmediate(v)) {
        PushValue(args, v);
        return true;
    }
    VarRef* ref = RefOf(v);
    if (ref->literal && lendsLiteral && !forceCopy) {
        PushValue(args, v);
        return true;
    }
    bool fresh = v.tag == VAL_ITEM && v.kind == ITEM_OWNED && ref->flags == 0 && !ref->literal;
    if ((forceCopy || !IsLvalue(ref)) && !fresh) {
        bool constant = v.tag == VAL_ITEM && v.kind == ITEM_BORROWED && ref->flags == 0;
        VarRef* copy = CopyForPassing(cx.frame, ref, constant);
        ReleaseValue(v);
        if (!copy) return false;
        PushOwnedRef(args, copy);
        return true;
    }
    PushValue(args, v);
    return true;
}

} // namespace

bool CallOf(RunContext& cx, const Node* n, Want, Value* out) {
    Interpreter* f = cx.frame;
    f->position = n->token;
    if (!ResolveCall(f, n->token)) return false;
    OperandStack args;
    InitStack(&args);
    for (uint32_t k = 0; k < n->argCount; k++) {
        Value v;
        if (!Evaluate(cx, n->args[k], WANT_ITEM, &v)) {
            ClearStack(&args);
            RuntimeError(f, MSG_1501, static_cast<int>(k + 1));
            return false;
        }
        bool lends = LendsLiteral(n->token->operand.function, k);
        if (!PassArgument(cx, &args, n->args[k], v, lends)) {
            ClearStack(&args);
            return false;
        }
    }
    f->position = n->at;
    OperandStack result;
    InitStack(&result);
    ImmediateResult number{0, 0, 0.0};
    bool ok = FinishCall(f, n->token->operand.function, &args, n->argCount, &result, &number);
    if (ok && number.kind) {
        *out = number.kind == 1 ? IntValue(number.integer) : FloatValue(number.number);
        return true;
    }
    if (!ok || !result.top) {
        ClearStack(&result);
        return false;
    }
    *out = TakeTop(&result);
    Settle(*out);
    return true;
}
