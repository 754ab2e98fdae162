// The general runners of compiled expressions: operators on immediate
// numbers in place, everything else (other types, errors, arrays,
// structures) handed to the value layer's operators on a small operand
// stack, so every operator has one definition of its results and messages;
// and assignment, the general way every other runner falls back to.
#include "eval/compiled_internal.h"
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/calls.h"
#include "eval/element_access.h"
#include "eval/stackcheck.h"
#include "frontend/functiontable.h"
#include "eval/intops.h"
#include "eval/numeric_ops.h"
#include "eval/temporaries.h"
#include "reports/errors.h"
#include "frontend/token.h"
#include "values/varlist.h"

namespace {

// The plain operator a compound assignment computes.
int PlainCode(int code) {
    switch (code) {
    case TK_MUL_ASSIGN: return TK_MUL;
    case TK_DIV_ASSIGN: return TK_DIV;
    case TK_MOD_ASSIGN: return TK_MOD;
    case TK_ADD_ASSIGN: return TK_ADD;
    case TK_SUB_ASSIGN: return TK_SUB;
    case TK_AND_ASSIGN: return TK_BITAND;
    case TK_XOR_ASSIGN: return TK_BITXOR;
    case TK_OR_ASSIGN: return TK_BITOR;
    case TK_SHL_ASSIGN: return TK_SHL;
    case TK_SHR_ASSIGN: return TK_SHR;
    default: return code;
    }
}

} // namespace

// a op b on two immediates, with the operators' promotion and results;
// false where the general operator must decide (a zero divisor, an
// operator refused on floats).
bool ImmediateBinary(int code, const Value& a, const Value& b, Value* out) {
    if (a.tag == VAL_INT && b.tag == VAL_INT) {
        int32_t r;
        if (!IntBinary(code, a.l, b.l, &r)) return false;
        *out = IntValue(r);
        return true;
    }
    double x = AsFloat(a), y = AsFloat(b);
    switch (PlainCode(code)) {
    case TK_ADD: *out = FloatValue(x + y); return true;
    case TK_SUB: *out = FloatValue(x - y); return true;
    case TK_MUL: *out = FloatValue(x * y); return true;
    case TK_DIV:
        if (y == 0.0 || y != y) return false;
        *out = FloatValue(x / y);
        return true;
    case TK_EQ: *out = IntValue(CompareFloats(x, y) == 0); return true;
    case TK_NE: *out = IntValue(CompareFloats(x, y) != 0); return true;
    case TK_LT: *out = IntValue(CompareFloats(x, y) < 0); return true;
    case TK_LE: *out = IntValue(CompareFloats(x, y) <= 0); return true;
    case TK_GT: *out = IntValue(CompareFloats(x, y) > 0); return true;
    case TK_GE: *out = IntValue(CompareFloats(x, y) >= 0); return true;
    default: return false;
    }
}

// The value layer's operator application on its stack items: left (none
// for unary), operator, right. The values are given up to it.
bool ApplyGeneral(RunContext& cx, const Node* n, Value* left, Value& right, Value* out) {
    OperandStack st;
    InitStack(&st);
    if (left) PushValue(&st, *left);
    PushItem(&st, n->token, ITEM_BORROWED);
    PushValue(&st, right);
    cx.frame->position = n->at;
    bool ok = ApplyOperator(cx.frame, &st) != 0;
    if (ok) *out = TakeTop(&st);
    ClearStack(&st);
    return ok;
}

// The truth of a condition value (raises 1606/1607 as GetBool does).
bool TruthOf(RunContext& cx, Value& v, bool* truth) {
    if (v.tag == VAL_INT) {
        *truth = v.l != 0;
        return true;
    }
    if (v.tag == VAL_FLOAT) {
        *truth = v.f != 0.0 && v.f == v.f;   // a NaN counts as false
        return true;
    }
    int t = 0;
    if (!GetBool(RefOf(v), cx.frame, &t)) return false;
    *truth = t != 0;
    return true;
}


// A variable read: immediate when a number is wanted now.
bool Variable(VarRef* ref, Want want, Value* out) {
    if (want == WANT_VALUE && LoadScalar(ref, out)) return true;
    *out = RefValue(ref);   // also when dropped: nothing to read
    return true;
}

namespace {

// ++ and -- on an integer or float variable change it where it lives; the
// result is the value after (prefix) or before (postfix) the step. False
// when the operand needs the general path.
bool StepInPlace(Value v, int step, bool postfix, Value* out) {
    if (v.tag < VAL_REF) return false;
    VarRef* r = RefOf(v);
    void* p = IsLvalue(r) ? ScalarPlace(r) : nullptr;
    if (p && r->block->type == KRO_INT) {
        int32_t* slot = static_cast<int32_t*>(p);
        int32_t before = *slot;
        *slot = int32_t(uint32_t(before) + uint32_t(step));
        *out = IntValue(postfix ? before : *slot);
    } else if (p && r->block->type == KRO_FLOAT) {
        double* slot = static_cast<double*>(p);
        double before = *slot;
        *slot += step;
        *out = FloatValue(postfix ? before : *slot);
    } else {
        return false;
    }
    ReleaseValue(v);
    return true;
}

} // namespace

bool Prefix(RunContext& cx, const Node* n, Want, Value* out) {
    int code = n->code;
    Value v;
    if (code == TK_INC || code == TK_DEC) {
        if (!Evaluate(cx, n->left, WANT_ITEM, &v)) return false;
        if (StepInPlace(v, code == TK_INC ? 1 : -1, false, out)) return true;
        return ApplyGeneral(cx, n, nullptr, v, out);
    }
    if (!Evaluate(cx, n->left, WANT_VALUE, &v)) return false;
    if (v.tag == VAL_INT) {
        uint32_t x = uint32_t(v.l);
        switch (code) {
        case TK_NEG: *out = IntValue(int32_t(0u - x)); return true;
        case TK_PLUS: *out = v; return true;
        case TK_COMPL: *out = IntValue(int32_t(~x)); return true;
        case TK_NOT: *out = IntValue(x == 0); return true;
        default: break;
        }
    } else if (v.tag == VAL_FLOAT) {
        switch (code) {
        case TK_NEG: *out = FloatValue(-v.f); return true;
        case TK_PLUS: *out = v; return true;
        case TK_NOT: *out = IntValue(!(v.f != 0.0 && v.f == v.f)); return true;
        default: break;
        }
    }
    return ApplyGeneral(cx, n, nullptr, v, out);
}


bool Postfix(RunContext& cx, const Node* n, Want, Value* out) {
    Value v;
    if (!Evaluate(cx, n->left, WANT_ITEM, &v)) return false;
    int step = n->code == TK_INC ? 1 : -1;
    if (StepInPlace(v, step, true, out)) return true;
    OperandStack st;
    InitStack(&st);
    PushValue(&st, v);
    cx.frame->position = n->token;
    bool ok = PostIncrement(cx.frame, &st, step) != 0;
    if (ok) *out = TakeTop(&st);
    ClearStack(&st);
    return ok;
}

namespace {

bool Binary(RunContext& cx, const Node* n, Want, Value* out) {
    Value a, b;
    // A right operand with effects may change the left one: read it later.
    Want leftWant = (n->flags & NODE_READ_LATE) ? WANT_ITEM : WANT_VALUE;
    if (!Evaluate(cx, n->left, leftWant, &a)) return false;
    if (!Evaluate(cx, n->right, WANT_VALUE, &b)) {
        ReleaseValue(a);
        return false;
    }
    ReadNow(a);
    if (IsImmediate(a) && IsImmediate(b) && ImmediateBinary(n->code, a, b, out)) return true;
    return ApplyGeneral(cx, n, &a, b, out);
}

template <int CODE>
bool BinaryOp(RunContext& cx, const Node* n, Want, Value* out) {
    if (n->quick && !(n->flags & NODE_QUICK_TRIED) && n->quick(cx, n, out)) return true;
    Value a, b;
    if (!Evaluate(cx, n->left, (n->flags & NODE_READ_LATE) ? WANT_ITEM : WANT_VALUE, &a))
        return false;
    if (!Evaluate(cx, n->right, WANT_VALUE, &b)) {
        ReleaseValue(a);
        return false;
    }
    if (a.tag == VAL_INT && b.tag == VAL_INT) {
        int32_t r;
        if (IntOp<CODE>(a.l, b.l, &r)) {
            *out = IntValue(r);
            return true;
        }
    }
    if (!IsImmediate(a)) ReadNow(a);
    if (ImmediateOp<CODE>(a, b, out)) return true;
    return ApplyGeneral(cx, n, &a, b, out);
}

// A variable given a number by a compound assignment, in place.
template <int CODE>
bool CompoundOp(RunContext& cx, const Node* n, Want, Value* out) {
    Value l, v;
    if (!Evaluate(cx, n->left, WANT_ITEM, &l)) return false;
    if (!Evaluate(cx, n->right, WANT_VALUE, &v)) {
        ReleaseValue(l);
        return false;
    }
    if (l.tag == VAL_REF && IsImmediate(v)) {
        VarRef* dest = l.ref;
        void* p = IsLvalue(dest) && !dest->block->isText ? ScalarPlace(dest) : nullptr;
        int type = dest->block->type;
        if (p && type == KRO_INT && v.tag == VAL_INT) {
            int32_t r;
            if (IntOp<CODE>(*static_cast<int32_t*>(p), v.l, &r)) {
                *static_cast<int32_t*>(p) = r;
                *out = l;
                return true;
            }
        } else if (p && (type == KRO_INT || type == KRO_FLOAT)) {
            Value old = type == KRO_INT ? IntValue(*static_cast<int32_t*>(p))
                                        : FloatValue(*static_cast<double*>(p));
            Value r;
            if (ImmediateOp<CODE>(old, v, &r)) {
                StoreInto(p, type, r);
                *out = l;
                return true;
            }
        }
    }
    return ApplyGeneral(cx, n, &l, v, out);
}

} // namespace

NodeRunner BinaryRunner(int code) {
    switch (code) {
    case TK_ADD: return BinaryOp<TK_ADD>;
    case TK_SUB: return BinaryOp<TK_SUB>;
    case TK_MUL: return BinaryOp<TK_MUL>;
    case TK_DIV: return BinaryOp<TK_DIV>;
    case TK_MOD: return BinaryOp<TK_MOD>;
    case TK_BITAND: return BinaryOp<TK_BITAND>;
    case TK_BITOR: return BinaryOp<TK_BITOR>;
    case TK_BITXOR: return BinaryOp<TK_BITXOR>;
    case TK_SHL: return BinaryOp<TK_SHL>;
    case TK_SHR: return BinaryOp<TK_SHR>;
    case TK_EQ: return BinaryOp<TK_EQ>;
    case TK_NE: return BinaryOp<TK_NE>;
    case TK_LT: return BinaryOp<TK_LT>;
    case TK_LE: return BinaryOp<TK_LE>;
    case TK_GT: return BinaryOp<TK_GT>;
    case TK_GE: return BinaryOp<TK_GE>;
    default: return Binary;
    }
}


NodeRunner CompoundRunner(int code) {
    switch (code) {
    case TK_MUL_ASSIGN: return CompoundOp<TK_MUL>;
    case TK_DIV_ASSIGN: return CompoundOp<TK_DIV>;
    case TK_MOD_ASSIGN: return CompoundOp<TK_MOD>;
    case TK_ADD_ASSIGN: return CompoundOp<TK_ADD>;
    case TK_SUB_ASSIGN: return CompoundOp<TK_SUB>;
    case TK_AND_ASSIGN: return CompoundOp<TK_BITAND>;
    case TK_XOR_ASSIGN: return CompoundOp<TK_BITXOR>;
    case TK_OR_ASSIGN: return CompoundOp<TK_BITOR>;
    case TK_SHL_ASSIGN: return CompoundOp<TK_SHL>;
    case TK_SHR_ASSIGN: return CompoundOp<TK_SHR>;
    default: return nullptr;
    }
}


// Assignment into a variable or an element in place; false leaves it to
// the general operator (types other than integer and float, undefined
// elements, text arrays, shapes).
bool StoreScalar(RunContext& cx, VarRef* dest, const Value& v) {
    if (!IsLvalue(dest)) return false;
    DataBlock* b = dest->block;
    if (b->type == KRO_UNKNOWN && !(dest->flags & REF_ELEMENT) && b->dims == 0) {
        if (!SetType(dest, cx.frame, v.tag == VAL_INT ? KRO_INT : KRO_FLOAT, 0)) return false;
    }
    if (b->isText) return false;
    void* p = ScalarPlace(dest);
    return p && StoreInto(p, dest->block->type, v);
}

bool AssignNode(RunContext& cx, const Node* n, Want, Value* out) {
    // Element targets with a plan have runners of their own (run_index.cpp):
    // what comes here evaluates both sides and assigns.
    const Node* target = n->left;
    Value l, v;
    if (!Evaluate(cx, target, WANT_ITEM, &l)) return false;
    if (!Evaluate(cx, n->right, WANT_VALUE, &v)) {
        ReleaseValue(l);
        return false;
    }
    return AssignEvaluated(cx, n, l, v, out);
}

namespace {

// The variable a plain target names when it has been made; null otherwise.
VarRef* MadeVariableOf(RunContext& cx, const Node* target) {
    if (target->kind == NODE_GLOBAL) return target->token->operand.ref;
    if (target->slot >= 0) {
        uint32_t slot = static_cast<uint32_t>(target->slot);
        return slot < cx.localCount ? cx.locals[slot] : nullptr;
    }
    uint32_t index = static_cast<uint32_t>(-(target->slot + 1));
    return index < cx.argCount ? cx.argRefs[index] : nullptr;
}

} // namespace

// `variable = e` where e is more than numbers (a call, an element, a
// member): the variable is found without a runner, and a number lands in
// place when the variable still holds one after e has run.
bool AssignVariable(RunContext& cx, const Node* n, Want want, Value* out) {
    VarRef* r = MadeVariableOf(cx, n->left);
    if (!r) return AssignNode(cx, n, want, out);
    Value v;
    if (!Evaluate(cx, n->right, WANT_VALUE, &v)) return false;
    DataBlock* b = r->block;
    if (IsImmediate(v) && (r->flags & REF_HOLDERS) && !(r->flags & REF_ELEMENT) && b->dims == 0 &&
        !b->isText) {
        if (b->type == KRO_INT) {
            b->value.l = AsInt(v);
            *out = RefValue(r);
            return true;
        }
        if (b->type == KRO_FLOAT) {
            b->value.f = AsFloat(v);
            *out = RefValue(r);
            return true;
        }
    }
    return AssignEvaluated(cx, n, RefValue(r), v, out);
}


// The rest of an assignment once both sides are evaluated (given up to it).
bool AssignEvaluated(RunContext& cx, const Node* n, Value l, Value& v, Value* out) {
    const Node* target = n->left;
    if (n->code == TK_ASSIGN && l.tag == VAL_REF && IsVariableNode(target) && MoveStructure(l.ref, v)) {
        *out = l;
        return true;
    }
    if (n->code == TK_ASSIGN && IsStructureCopy(l, v)) return CopyStructure(cx, n, l, v, out);
    if (l.tag >= VAL_REF && IsImmediate(v)) {
        VarRef* dest = RefOf(l);
        if (n->code == TK_ASSIGN) {
            if (StoreScalar(cx, dest, v)) {
                *out = l;
                return true;
            }
        } else {
            Value old;
            Value r;
            if (IsLvalue(dest) && LoadScalar(dest, &old) && ImmediateBinary(n->code, old, v, &r) &&
                StoreScalar(cx, dest, r)) {
                *out = l;
                return true;
            }
        }
    }
    return ApplyGeneral(cx, n, &l, v, out);
}

void SetImmediate(Node* n) {
    Value v;
    VarRef* ref = n->token->operand.ref;
    if (ref && ref->flags == 0 && LoadScalar(ref, &v)) {
        n->immediate = v.tag == VAL_INT ? 1 : 2;
        if (v.tag == VAL_INT) n->integer = v.l;
        else n->number = v.f;
    }
}

bool GeneralAssign(RunContext& cx, const Node* n, Want want, Value* out) {
    const Node* target = n->left;
    NodeRunner compound = IsVariableNode(target) ? CompoundRunner(n->code) : nullptr;
    return compound ? compound(cx, n, want, out) : AssignNode(cx, n, want, out);
}

bool GeneralStep(RunContext& cx, const Node* n, Want want, Value* out) {
    return n->kind == NODE_PREFIX ? Prefix(cx, n, want, out) : Postfix(cx, n, want, out);
}

