// Numeric fast paths of compiled expressions: trees without effects whose
// operands are variables and number constants are computed on integers and
// floats held in registers, each operator's runner specialised for the
// shapes of its operands. Anything else (another type, an undefined or not
// yet made variable, a zero divisor) gives up before changing anything, and
// the general runners then do the work and raise what there is to raise.
#include "eval/numeric_ops.h"
#include "eval/run_compiled.h"
#include "eval/run_shared.h"

namespace {

// The shapes an operand's read is specialised for.
// Float constants are specialised as right operands only (`x * 0.5`,
// `x > 1.0`), where they nearly always stand; on the left they are trees.
enum Shape { SHAPE_INT, SHAPE_LOCAL, SHAPE_PARAMETER, SHAPE_TREE, SHAPE_FLOAT };

// A parameter may stand for an element passed by reference.
[[gnu::always_inline]] inline bool QuickParameter(RunContext& cx, const Node* n, Value* out) {
    uint32_t index = static_cast<uint32_t>(-(n->slot + 1));
    if (index >= cx.argCount) return false;
    VarRef* r = cx.argRefs[index];
    return !(r->flags & REF_ELEMENT) && QuickScalar(r->block, out);
}

template <int S>
[[gnu::always_inline]] inline bool Operand(RunContext& cx, const Node* n, Value* v) {
    if constexpr (S == SHAPE_FLOAT) {
        *v = FloatValue(n->number);
        return true;
    } else if constexpr (S == SHAPE_INT) {
        *v = IntValue(n->integer);
        return true;
    } else if constexpr (S == SHAPE_PARAMETER) {
        return QuickParameter(cx, n, v);
    } else if constexpr (S == SHAPE_LOCAL) {
        // Locals are never element references: the block alone decides.
        uint32_t slot = static_cast<uint32_t>(n->slot);
        if (slot >= cx.localCount) return false;
        VarRef* r = cx.locals[slot];
        return r && QuickScalar(r->block, v);
    } else {
        return n->quick(cx, n, v);
    }
}

template <int CODE, int LS, int RS>
bool QuickBinary(RunContext& cx, const Node* n, Value* out) {
    Value a, b;
    if (!Operand<LS>(cx, n->left, &a) || !Operand<RS>(cx, n->right, &b)) return false;
    if (a.tag == VAL_INT && b.tag == VAL_INT) {
        int32_t r;
        if (!IntOp<CODE>(a.l, b.l, &r)) return false;
        *out = IntValue(r);
        return true;
    }
    return FloatOp<CODE>(AsFloat(a), AsFloat(b), out);
}

bool QuickLocal(RunContext& cx, const Node* n, Value* out) {
    return Operand<SHAPE_LOCAL>(cx, n, out);
}

bool QuickParameterRead(RunContext& cx, const Node* n, Value* out) {
    return QuickParameter(cx, n, out);
}

bool QuickGlobal(RunContext&, const Node* n, Value* out) {
    const VarRef* r = n->token->operand.ref;
    return !(r->flags & REF_ELEMENT) && QuickScalar(r->block, out);
}

bool QuickConstant(RunContext&, const Node* n, Value* out) {
    *out = n->immediate == 1 ? IntValue(n->integer) : FloatValue(n->number);
    return true;
}

bool QuickPrefix(RunContext& cx, const Node* n, Value* out) {
    Value v;
    if (!n->left->quick(cx, n->left, &v)) return false;
    if (v.tag == VAL_INT) {
        uint32_t x = uint32_t(v.l);
        switch (n->code) {
        case TK_NEG: *out = IntValue(int32_t(0u - x)); return true;
        case TK_PLUS: *out = v; return true;
        case TK_COMPL: *out = IntValue(int32_t(~x)); return true;
        case TK_NOT: *out = IntValue(x == 0); return true;
        default: return false;
        }
    }
    switch (n->code) {
    case TK_NEG: *out = FloatValue(-v.f); return true;
    case TK_PLUS: *out = v; return true;
    case TK_NOT: *out = IntValue(!(v.f != 0.0 && v.f == v.f)); return true;
    default: return false;
    }
}

// A NaN counts as false, as in every condition.
inline bool TruthOfNumber(const Value& v) {
    return v.tag == VAL_INT ? v.l != 0 : (v.f != 0.0 && v.f == v.f);
}

// && and ||: the right operand is read only when the left leaves it open.
template <bool AND>
bool QuickLogical(RunContext& cx, const Node* n, Value* out) {
    Value v;
    if (!n->left->quick(cx, n->left, &v)) return false;
    bool truth = TruthOfNumber(v);
    if (AND == truth) {
        if (!n->right->quick(cx, n->right, &v)) return false;
        truth = TruthOfNumber(v);
    }
    *out = IntValue(truth ? 1 : 0);
    return true;
}

bool QuickConditional(RunContext& cx, const Node* n, Value* out) {
    Value v;
    if (!n->left->quick(cx, n->left, &v)) return false;
    const Node* branch = TruthOfNumber(v) ? n->right : n->third;
    return branch->quick(cx, branch, out);
}

int ShapeOf(const Node* n) {
    if (n->kind == NODE_CONSTANT && n->immediate == 1) return SHAPE_INT;
    if (n->kind == NODE_CONSTANT && n->immediate == 2) return SHAPE_FLOAT;
    if (n->kind == NODE_LOCAL) return n->slot >= 0 ? SHAPE_LOCAL : SHAPE_PARAMETER;
    return SHAPE_TREE;
}

template <int CODE, int LS>
QuickRunner ForRight(int rs) {
    switch (rs) {
    case SHAPE_INT: return QuickBinary<CODE, LS, SHAPE_INT>;
    case SHAPE_FLOAT: return QuickBinary<CODE, LS, SHAPE_FLOAT>;
    case SHAPE_LOCAL: return QuickBinary<CODE, LS, SHAPE_LOCAL>;
    case SHAPE_PARAMETER: return QuickBinary<CODE, LS, SHAPE_PARAMETER>;
    default: return QuickBinary<CODE, LS, SHAPE_TREE>;
    }
}

template <int CODE>
QuickRunner ForShapes(int ls, int rs) {
    switch (ls) {
    case SHAPE_INT: return ForRight<CODE, SHAPE_INT>(rs);
    case SHAPE_FLOAT: return ForRight<CODE, SHAPE_FLOAT>(rs);
    case SHAPE_LOCAL: return ForRight<CODE, SHAPE_LOCAL>(rs);
    case SHAPE_PARAMETER: return ForRight<CODE, SHAPE_PARAMETER>(rs);
    default: return ForRight<CODE, SHAPE_TREE>(rs);
    }
}

QuickRunner BinaryQuick(int code, int ls, int rs) {
    switch (code) {
    case TK_ADD: return ForShapes<TK_ADD>(ls, rs);
    case TK_SUB: return ForShapes<TK_SUB>(ls, rs);
    case TK_MUL: return ForShapes<TK_MUL>(ls, rs);
    case TK_DIV: return ForShapes<TK_DIV>(ls, rs);
    case TK_MOD: return ForShapes<TK_MOD>(ls, rs);
    case TK_BITAND: return ForShapes<TK_BITAND>(ls, rs);
    case TK_BITOR: return ForShapes<TK_BITOR>(ls, rs);
    case TK_BITXOR: return ForShapes<TK_BITXOR>(ls, rs);
    case TK_SHL: return ForShapes<TK_SHL>(ls, rs);
    case TK_SHR: return ForShapes<TK_SHR>(ls, rs);
    case TK_EQ: return ForShapes<TK_EQ>(ls, rs);
    case TK_NE: return ForShapes<TK_NE>(ls, rs);
    case TK_LT: return ForShapes<TK_LT>(ls, rs);
    case TK_LE: return ForShapes<TK_LE>(ls, rs);
    case TK_GT: return ForShapes<TK_GT>(ls, rs);
    case TK_GE: return ForShapes<TK_GE>(ls, rs);
    default: return nullptr;
    }
}

QuickRunner ChooseQuick(const Node* n) {
    switch (n->kind) {
    case NODE_CONSTANT: return n->immediate ? QuickConstant : nullptr;
    case NODE_LOCAL: return n->slot >= 0 ? QuickLocal : QuickParameterRead;
    case NODE_GLOBAL: return n->token->operand.ref ? QuickGlobal : nullptr;
    case NODE_PREFIX:
        if (n->code == TK_INC || n->code == TK_DEC || !n->left->quick) return nullptr;
        return QuickPrefix;
    case NODE_BINARY:
        if ((n->flags & NODE_HAS_EFFECTS) || !n->left->quick || !n->right->quick) return nullptr;
        return BinaryQuick(n->code, ShapeOf(n->left), ShapeOf(n->right));
    case NODE_LOGICAL:
        if ((n->flags & NODE_HAS_EFFECTS) || !n->left->quick || !n->right->quick) return nullptr;
        return n->code == TK_AND ? QuickLogical<true> : QuickLogical<false>;
    case NODE_CONDITIONAL:
        if ((n->flags & NODE_HAS_EFFECTS) || !n->left->quick || !n->right->quick || !n->third->quick)
            return nullptr;
        return QuickConditional;
    case NODE_INDEX: return IndexQuick(n);
    default: return nullptr;
    }
}

// Where an update's target lives, fixed when the function is compiled.
enum Target { TARGET_LOCAL, TARGET_PARAMETER, TARGET_GLOBAL };

template <int T>
inline VarRef* MadeVariable(RunContext& cx, const Node* target) {
    if constexpr (T == TARGET_GLOBAL) {
        return target->token->operand.ref;
    } else if constexpr (T == TARGET_LOCAL) {
        uint32_t slot = static_cast<uint32_t>(target->slot);
        return slot < cx.localCount ? cx.locals[slot] : nullptr;
    } else {
        uint32_t index = static_cast<uint32_t>(-(target->slot + 1));
        return index < cx.argCount ? cx.argRefs[index] : nullptr;
    }
}

// A variable's own number, where an update can change it in place: a made
// local or parameter, or a global, holding an integer or float (not an
// element, not text). Null leaves the update to the general runner.
template <int T>
inline DataBlock* UpdatableNumber(VarRef* r) {
    if (!r) return nullptr;
    // Locals are made as plain variables and stay so.
    if (T != TARGET_LOCAL && (!(r->flags & REF_HOLDERS) || (r->flags & REF_ELEMENT))) return nullptr;
    DataBlock* b = r->block;
    if (b->dims || b->isText || (b->type != KRO_INT && b->type != KRO_FLOAT)) return nullptr;
    return b;
}

// `v = e`: the number converted to the variable's type, as assignment does.
// The value is the variable, as the general runner gives it.
// The general runners of updates of a variable give the variable whatever
// is wanted, so the fallbacks need not keep `want`.
template <int T>
bool QuickAssign(RunContext& cx, const Node* n, Want, Value* out) {
    VarRef* r = MadeVariable<T>(cx, n->left);
    DataBlock* b = UpdatableNumber<T>(r);
    Value v;
    if (!b || !n->right->quick(cx, n->right, &v)) return GeneralAssign(cx, n, WANT_VALUE, out);
    if (b->type == KRO_INT) b->value.l = AsInt(v);
    else b->value.f = AsFloat(v);
    *out = RefValue(r);
    return true;
}

// `v op= e`, the right operand's read specialised like a binary operator's.
template <int CODE, int T, int RS>
bool QuickCompound(RunContext& cx, const Node* n, Want, Value* out) {
    VarRef* ref = MadeVariable<T>(cx, n->left);
    DataBlock* b = UpdatableNumber<T>(ref);
    Value v;
    if (b && Operand<RS>(cx, n->right, &v)) {
        if (b->type == KRO_INT && v.tag == VAL_INT) {
            int32_t r;
            if (IntOp<CODE>(b->value.l, v.l, &r)) {
                b->value.l = r;
                *out = RefValue(ref);
                return true;
            }
        } else {
            Value old = b->type == KRO_INT ? IntValue(b->value.l) : FloatValue(b->value.f);
            Value r;
            if (FloatOp<CODE>(AsFloat(old), AsFloat(v), &r)) {
                StoreInto(&b->value, b->type, r);
                *out = RefValue(ref);
                return true;
            }
        }
    }
    return GeneralAssign(cx, n, WANT_VALUE, out);
}

// ++ and -- on a variable holding a number.
template <int STEP, bool POSTFIX, int T>
bool QuickStep(RunContext& cx, const Node* n, Want, Value* out) {
    DataBlock* b = UpdatableNumber<T>(MadeVariable<T>(cx, n->left));
    if (!b) return GeneralStep(cx, n, WANT_VALUE, out);
    if (b->type == KRO_INT) {
        int32_t before = b->value.l;
        b->value.l = int32_t(uint32_t(before) + uint32_t(STEP));
        *out = IntValue(POSTFIX ? before : b->value.l);
    } else {
        double before = b->value.f;
        b->value.f += STEP;
        *out = FloatValue(POSTFIX ? before : b->value.f);
    }
    return true;
}

template <int CODE, int T>
NodeRunner CompoundFor(int rs) {
    switch (rs) {
    case SHAPE_INT: return QuickCompound<CODE, T, SHAPE_INT>;
    case SHAPE_FLOAT: return QuickCompound<CODE, T, SHAPE_FLOAT>;
    case SHAPE_LOCAL: return QuickCompound<CODE, T, SHAPE_LOCAL>;
    case SHAPE_PARAMETER: return QuickCompound<CODE, T, SHAPE_PARAMETER>;
    default: return QuickCompound<CODE, T, SHAPE_TREE>;
    }
}

template <int T>
NodeRunner CompoundQuick(int code, int rs) {
    switch (code) {
    case TK_MUL_ASSIGN: return CompoundFor<TK_MUL, T>(rs);
    case TK_DIV_ASSIGN: return CompoundFor<TK_DIV, T>(rs);
    case TK_MOD_ASSIGN: return CompoundFor<TK_MOD, T>(rs);
    case TK_ADD_ASSIGN: return CompoundFor<TK_ADD, T>(rs);
    case TK_SUB_ASSIGN: return CompoundFor<TK_SUB, T>(rs);
    case TK_AND_ASSIGN: return CompoundFor<TK_BITAND, T>(rs);
    case TK_XOR_ASSIGN: return CompoundFor<TK_BITXOR, T>(rs);
    case TK_OR_ASSIGN: return CompoundFor<TK_BITOR, T>(rs);
    case TK_SHL_ASSIGN: return CompoundFor<TK_SHL, T>(rs);
    case TK_SHR_ASSIGN: return CompoundFor<TK_SHR, T>(rs);
    default: return nullptr;
    }
}

template <int T>
NodeRunner UpdateFor(const Node* n) {
    if (n->kind == NODE_PREFIX || n->kind == NODE_POSTFIX) {
        bool postfix = n->kind == NODE_POSTFIX;
        if (n->code == TK_INC) return postfix ? QuickStep<1, true, T> : QuickStep<1, false, T>;
        return postfix ? QuickStep<-1, true, T> : QuickStep<-1, false, T>;
    }
    if (n->code == TK_ASSIGN) return QuickAssign<T>;
    return CompoundQuick<T>(n->code, ShapeOf(n->right));
}

} // namespace

NodeRunner QuickUpdateRunner(const Node* n) {
    bool step = (n->kind == NODE_PREFIX || n->kind == NODE_POSTFIX) &&
                (n->code == TK_INC || n->code == TK_DEC);
    if (!step && (n->kind != NODE_ASSIGN || !n->right->quick)) return nullptr;
    const Node* target = n->left;
    switch (target->kind) {
    case NODE_GLOBAL: return target->token->operand.ref ? UpdateFor<TARGET_GLOBAL>(n) : nullptr;
    case NODE_LOCAL:
        return target->slot >= 0 ? UpdateFor<TARGET_LOCAL>(n) : UpdateFor<TARGET_PARAMETER>(n);
    default: return nullptr;
    }
}

void BindQuick(Node* n) {
    if (!n || (n->flags & NODE_QUICK_BOUND)) return;
    n->flags |= NODE_QUICK_BOUND;
    if (n->kind == NODE_CONSTANT) SetImmediate(n);
    bool operator_ = n->kind == NODE_PREFIX || n->kind == NODE_BINARY || n->kind == NODE_LOGICAL ||
                     n->kind == NODE_CONDITIONAL;
    // A fast path recurses without checking the stack: deep trees take none.
    if (n->depth > kCheckedDepth) return;
    if (!operator_) {
        n->quick = ChooseQuick(n);
        return;
    }
    Node* operands[] = {n->left, n->right, n->third};
    for (Node* operand : operands) BindQuick(operand);
    n->quick = ChooseQuick(n);
    if (!n->quick) return;
    for (Node* operand : operands) {
        if (operand) operand->flags |= NODE_QUICK_TRIED;
    }
}
