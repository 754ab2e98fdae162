// Calls in compiled expressions: arguments evaluated and passed by the
// calling rule, and a number result taken back as an immediate.
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/calls.h"
#include "eval/run_callee.h"
#include "eval/runstate.h"
#include "eval/element_access.h"
#include "eval/stackcheck.h"
#include "reports/errors.h"
#include "frontend/functiontable.h"
#include "frontend/token.h"

namespace {

// The calling rule: variables, elements and members go by reference,
// everything else (and `=x`) as a copy.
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

// Script calls with up to this many arguments take the direct path; the
// rare longer lists go through the argument stack.
constexpr uint32_t kDirectArguments = 16;

// Number arguments (computed values, constants, `=x` of a number) go to the
// callee in cells of their own, as fresh temporaries would, but a cell the
// callee left a plain number scalar is kept for the next call instead of
// going back to the pools: a call with number arguments allocates nothing.
// Off under AddressSanitizer, where each cell is its own allocation.

// A cell holding the number, already held by the callee (an lvalue there,
// as a temporary argument is once its holders are raised). A kept cell is
// a scalar number of refCount 1 with no parents (GiveBackCell saw to it);
// a block never loses dimensions in place (a new shape is a new block), so
// its array fields are still the zeros it was made with: type and value
// make it all that a fresh one would be.
inline VarRef* NumberCell(RunState* run, const Value& v) {
    VarRef* ref;
    if (ZINTU_STACK_POOLED && run->spareCount) {
        ref = run->spareCells[--run->spareCount];
    } else {
        ref = AllocVarRef();
        NewVar(ref, KRO_INT, 0);
    }
    DataBlock* b = ref->block;
    if (v.tag == VAL_INT) {
        b->type = KRO_INT;
        b->value.storage = nullptr;  // the bytes above the integer stay zero
        b->value.l = v.l;
    } else {
        b->type = KRO_FLOAT;
        b->value.f = v.f;
    }
    b->elemSize = ElementSize[b->type];
    ref->index = 0;
    ref->flags = 1;
    ref->inMember = 0;
    ref->literal = 0;
    return ref;
}

// The callee may have made its parameter anything (a text, an array, a
// structure, shared with a variable): only a number scalar that nothing
// else holds or links to is kept (NumberCell makes its reference plain).
inline void GiveBackCell(RunState* run, VarRef* ref) {
    const DataBlock* b = ref->block;
    ref->flags = 0;
    if (ZINTU_STACK_POOLED && run->spareCount < kSpareCells && b->refCount == 1 &&
        b->dims == 0 && (b->type == KRO_INT || b->type == KRO_FLOAT) && !b->parents) {
        run->spareCells[run->spareCount++] = ref;
        return;
    }
    FreeVar(ref);
}

// How an argument was passed, for what is given up after the call.
enum Passed : uint8_t { PASSED_FAILED, PASSED_BORROWED, PASSED_CELL, PASSED_OWNED };

// The arguments of one direct call: bit k of a mask stands for argument k.
struct DirectArguments {
    VarRef* refs[kDirectArguments];
    Value owned[kDirectArguments];  // what an owned argument gives up after the call
};

// Gives up the arguments after the call (or a failed evaluation of them):
// cells kept or freed, raised holders lowered, owned items released.
inline void DropArguments(RunState* run, DirectArguments& a, uint32_t cells, uint32_t raised,
                          uint32_t items) {
    for (; cells; cells &= cells - 1) GiveBackCell(run, a.refs[__builtin_ctz(cells)]);
    for (; raised; raised &= raised - 1) a.refs[__builtin_ctz(raised)]->flags--;
    for (; items; items &= items - 1) ReleaseValue(a.owned[__builtin_ctz(items)]);
}

// As PassArgument for a script callee (which lends no literal) when the
// value is neither a number nor a variable passed by reference: a copy, or
// a temporary handed over.
// Raised once all are evaluated (an assignment in a later argument sees
// the variable not yet held by the call). Cells are made held
// already. The arguments raised are given back as a mask.
inline uint32_t RaiseArgumentHolders(DirectArguments& a, uint32_t count, uint32_t cells) {
    uint32_t raised = 0;
    uint32_t others = (count < 32 ? (1u << count) - 1 : ~0u) & ~cells;
    for (; others; others &= others - 1) {
        uint32_t k = static_cast<uint32_t>(__builtin_ctz(others));
        if (RaiseHolders(a.refs[k])) raised |= 1u << k;
    }
    return raised;
}

Passed PassOther(RunContext& cx, DirectArguments& a, uint32_t k, const Node* arg, Value& v) {
    VarRef* ref = RefOf(v);
    bool forceCopy = arg->flags & NODE_FORCE_COPY;
    bool fresh = v.tag == VAL_ITEM && v.kind == ITEM_OWNED && ref->flags == 0 && !ref->literal;
    if ((forceCopy || !IsLvalue(ref)) && !fresh) {
        // The copy of a number scalar is a fresh number: a cell holds it.
        Value number;
        if (!ref->literal && LoadScalar(ref, &number)) {
            ReleaseValue(v);
            a.refs[k] = NumberCell(cx.run, number);
            return PASSED_CELL;
        }
        bool constant = v.tag == VAL_ITEM && v.kind == ITEM_BORROWED && ref->flags == 0;
        VarRef* copy = CopyForPassing(cx.frame, ref, constant);
        ReleaseValue(v);
        if (!copy) return PASSED_FAILED;
        v = ItemValue(NewCell(TK_VALUE, copy), ITEM_OWNED);
        ref = copy;
    }
    a.refs[k] = ref;
    if (v.tag != VAL_ITEM || v.kind == ITEM_BORROWED) return PASSED_BORROWED;
    a.owned[k] = v;
    return PASSED_OWNED;
}

// A script function called from compiled code: arguments evaluated straight
// into a reference array, no argument or result stack, a number result taken
// as an immediate.
bool CallScriptOf(RunContext& cx, const Node* n, FunctionRecord* callee, Value* out) {
    Interpreter* f = cx.frame;
    DirectArguments a;
    uint32_t cells = 0;
    uint32_t items = 0;
    uint32_t count = n->argCount;
    for (uint32_t k = 0; k < count; k++) {
        const Node* arg = n->args[k];
        Value v;
        // An operator's or constant's number passes as a copy in any case:
        // the fast path computes it (variables and elements stay references).
        if ((arg->kind == NODE_BINARY || arg->kind == NODE_CONSTANT) && arg->quick &&
            arg->quick(cx, arg, &v)) {
            a.refs[k] = NumberCell(cx.run, v);
            cells |= 1u << k;
            continue;
        }
        if (!Evaluate(cx, arg, WANT_ITEM, &v)) {
            DropArguments(cx.run, a, cells, 0, items);
            RuntimeError(f, MSG_1501, static_cast<int>(k + 1));
            return false;
        }
        if (v.tag == VAL_REF && IsLvalue(v.ref) && !(arg->flags & NODE_FORCE_COPY)) {
            a.refs[k] = v.ref;
            continue;
        }
        if (IsImmediate(v)) {
            a.refs[k] = NumberCell(cx.run, v);
            cells |= 1u << k;
            continue;
        }
        Passed passed = PassOther(cx, a, k, arg, v);
        if (passed == PASSED_FAILED) {
            DropArguments(cx.run, a, cells, 0, items);
            return false;
        }
        if (passed == PASSED_CELL) cells |= 1u << k;
        else if (passed == PASSED_OWNED) items |= 1u << k;
    }
    f->position = n->at;
    uint32_t raised = RaiseArgumentHolders(a, count, cells);
    ImmediateResult number;
    number.kind = 0;
    VarRef* result = RunCallee(f, callee, a.refs, count, &number);
    DropArguments(cx.run, a, cells, raised, items);
    if (f->status) {
        if (result) FreeVar(result);
        return false;
    }
    if (number.kind) {
        *out = number.kind == 1 ? IntValue(number.integer) : FloatValue(number.number);
        return true;
    }
    if (!result) {
        // A void call's value: an undefined temporary.
        result = AllocVarRef();
        NewVar(result, KRO_UNKNOWN, 0);
    }
    *out = ItemValue(NewCell(TK_VALUE, result), ITEM_OWNED);
    Settle(*out);
    return true;
}

// As PassArgument for a built-in: a text literal goes as it stands to an
// argument the built-in only reads; anything else as for a script callee.
Passed PassToBuiltin(RunContext& cx, DirectArguments& a, uint32_t k, const Node* arg, Value& v,
                     bool lends) {
    bool forceCopy = arg->flags & NODE_FORCE_COPY;
    if (v.tag == VAL_REF && IsLvalue(v.ref) && !forceCopy) {
        a.refs[k] = v.ref;
        return PASSED_BORROWED;
    }
    if (IsImmediate(v)) {
        a.refs[k] = NumberCell(cx.run, v);
        return PASSED_CELL;
    }
    if (!(lends && RefOf(v)->literal && !forceCopy)) return PassOther(cx, a, k, arg, v);
    a.refs[k] = RefOf(v);
    if (v.tag != VAL_ITEM || v.kind == ITEM_BORROWED) return PASSED_BORROWED;
    a.owned[k] = v;
    return PASSED_OWNED;
}

// The value of a built-in's result. A borrowed result is held by a
// reference of its own when an argument the call made (which may hold it)
// is about to be freed.
Value BuiltinResult(const DirectArguments& a, uint32_t cells, uint32_t items, VarRef* result,
                    uint8_t mode) {
    if (mode != RESULT_BORROWED) return ItemValue(NewCell(TK_VALUE, result), ITEM_OWNED);
    if (!(cells | items)) return ItemValue(NewCell(TK_VALUE, result), ITEM_CELL);
    VarRef* held = AllocVarRef();
    *held = *result;
    held->literal = 0;
    held->block->refCount++;
    // A number cell is held by the call alone; a temporary argument is no
    // longer held once the call has returned.
    for (; cells; cells &= cells - 1)
        if (a.refs[__builtin_ctz(cells)] == result) held->flags = 0;
    return ItemValue(NewCell(TK_VALUE, held), ITEM_OWNED);
}

// A built-in called from compiled code: arguments evaluated straight into a
// reference array (no argument or result stack), a number result taken as
// an immediate.
bool CallBuiltinOf(RunContext& cx, const Node* n, FunctionRecord* callee, Value* out) {
    Interpreter* f = cx.frame;
    DirectArguments a;
    uint32_t cells = 0;
    uint32_t items = 0;
    uint32_t count = n->argCount;
    for (uint32_t k = 0; k < count; k++) {
        const Node* arg = n->args[k];
        Value v;
        if (!Evaluate(cx, arg, WANT_ITEM, &v)) {
            DropArguments(cx.run, a, cells, 0, items);
            RuntimeError(f, MSG_1501, static_cast<int>(k + 1));
            return false;
        }
        Passed passed = PassToBuiltin(cx, a, k, arg, v, LendsLiteral(callee, k));
        if (passed == PASSED_FAILED) {
            DropArguments(cx.run, a, cells, 0, items);
            return false;
        }
        if (passed == PASSED_CELL) cells |= 1u << k;
        else if (passed == PASSED_OWNED) items |= 1u << k;
    }
    f->position = n->at;
    uint32_t raised = RaiseArgumentHolders(a, count, cells);
    ImmediateResult number{0, 0, 0.0};
    uint8_t mode = RESULT_HANDED;
    VarRef* result = CallBuiltin(f, callee, a.refs, count, &number, &mode);
    // Holders fall back before the result is taken.
    DropArguments(cx.run, a, 0, raised, 0);
    Value value;
    if (result) value = BuiltinResult(a, cells, items, result, mode);
    DropArguments(cx.run, a, cells, 0, items);
    if (f->status || number.kind) {
        if (result) ReleaseValue(value);
        if (f->status) return false;
        *out = number.kind == 1 ? IntValue(number.integer) : FloatValue(number.number);
        return true;
    }
    if (!result) {
        // A void call's value: an undefined temporary.
        result = AllocVarRef();
        NewVar(result, KRO_UNKNOWN, 0);
        value = ItemValue(NewCell(TK_VALUE, result), ITEM_OWNED);
    }
    *out = value;
    Settle(*out);
    return true;
}

} // namespace

bool CallOf(RunContext& cx, const Node* n, Want, Value* out) {
    Interpreter* f = cx.frame;
    f->position = n->token;
    if (n->token->code != TK_CALL && !ResolveCall(f, n->token)) return false;
    FunctionRecord* callee = n->token->operand.function;
    if (callee->kind == FUNCTION_SCRIPT && n->argCount <= kDirectArguments)
        return CallScriptOf(cx, n, callee, out);
    if (n->argCount <= kDirectArguments) return CallBuiltinOf(cx, n, callee, out);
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
