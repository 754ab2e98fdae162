// The evaluator's fast path for the commonest case, operators on two 32-bit
// integer scalars: computed in place with the operators' exact results, and
// anything else (other types, errors such as a zero divisor) left to the
// general operators. Loops spend most of their time here, so it is inline.
#pragma once
#include <cstdint>
#include "frontend/token.h"
#include "values/datablock.h"
#include "values/operandstack.h"

// The integer a KRO_INT scalar reference denotes, or null when it is not one
// (or is an element outside its array's current span).
inline int32_t* IntSlot(VarRef* r) {
    DataBlock* b = r->block;
    if (b->type != KRO_INT) return nullptr;
    if (!(r->flags & REF_ELEMENT)) return b->dims == 0 ? &b->value.l : nullptr;
    if (b->dims != 1 || !b->value.storage || b->isText) return nullptr;
    int64_t pos = int64_t(r->index) - b->minIndex;
    if (pos < 0 || pos >= int64_t(b->count)) return nullptr;
    return static_cast<int32_t*>(b->value.storage) + pos;
}

// An integer temporary that nothing else shares can take a result in place,
// sparing a new temporary.
inline bool IsPrivateTemporary(const StackItem* item) {
    const VarRef* r = ItemRef(item);
    return item->kind == ITEM_OWNED && r->flags == 0 && r->block->refCount == 1 &&
           r->block->dims == 0;
}

// a op b for a two-operand operator (plain or compound code); false when the
// general path must decide (unknown operator, zero divisor).
inline bool IntBinary(int code, int32_t a, int32_t b, int32_t* out) {
    uint32_t ua = uint32_t(a), ub = uint32_t(b);
    switch (code) {
    case TK_ADD: case TK_ADD_ASSIGN: *out = int32_t(ua + ub); return true;
    case TK_SUB: case TK_SUB_ASSIGN: *out = int32_t(ua - ub); return true;
    case TK_MUL: case TK_MUL_ASSIGN: *out = int32_t(ua * ub); return true;
    case TK_DIV: case TK_DIV_ASSIGN:
        if (b == 0 || (a == INT32_MIN && b == -1)) return false;
        *out = a / b;
        return true;
    case TK_MOD: case TK_MOD_ASSIGN:
        if (b == 0 || (a == INT32_MIN && b == -1)) return false;
        *out = a % b;
        return true;
    case TK_BITAND: case TK_AND_ASSIGN: *out = int32_t(ua & ub); return true;
    case TK_BITOR: case TK_OR_ASSIGN: *out = int32_t(ua | ub); return true;
    case TK_BITXOR: case TK_XOR_ASSIGN: *out = int32_t(ua ^ ub); return true;
    case TK_SHL: case TK_SHL_ASSIGN: *out = int32_t(ua << (ub & 31)); return true;
    case TK_SHR: case TK_SHR_ASSIGN: *out = int32_t(ua >> (ub & 31)); return true;
    case TK_EQ: *out = a == b; return true;
    case TK_NE: *out = a != b; return true;
    case TK_LT: *out = a < b; return true;
    case TK_LE: *out = a <= b; return true;
    case TK_GT: *out = a > b; return true;
    case TK_GE: *out = a >= b; return true;
    default: return false;
    }
}

// Stack: left, operator, right. Applies the operator when both operands are
// integer scalars; false leaves the stack for ApplyOperator.
inline bool TryIntOperator(OperandStack* st) {
    if (st->count < 3) return false;
    StackItem* right = st->top;
    StackItem* op = right->next;
    StackItem* left = op->next;
    if (!IsValueItem(left)) return false;
    int32_t* r = IntSlot(ItemRef(right));
    int32_t* l = r ? IntSlot(ItemRef(left)) : nullptr;
    if (!l) return false;
    int code = op->cell->code;
    if (code == TK_ASSIGN) {
        if (!IsLvalue(ItemRef(left))) return false;
        *l = *r;
        RemoveItems(st, 2, 1);
        return true;
    }
    int32_t value;
    if (!IntBinary(code, *l, *r, &value)) return false;
    if (OperatorClass(code) == PREC_ASSIGN) {
        if (!IsLvalue(ItemRef(left))) return false;
        *l = value;
        RemoveItems(st, 2, 1);
        return true;
    }
    if (IsPrivateTemporary(right)) {
        *r = value;
        RemoveItems(st, 2, 2);
    } else if (IsPrivateTemporary(left)) {
        *l = value;
        RemoveItems(st, 2, 1);
    } else {
        RemoveItems(st, 3, 1);
        PushLong(st, value);
    }
    return true;
}

// Postfix ++/-- on an integer scalar variable: the old value as the result.
inline bool TryIntPostIncrement(OperandStack* st, int step) {
    VarRef* ref = ItemRef(st->top);
    if (!IsLvalue(ref)) return false;
    int32_t* slot = IntSlot(ref);
    if (!slot) return false;
    int32_t old = *slot;
    *slot = int32_t(uint32_t(old) + uint32_t(step));
    ReplaceTopWithLong(st, old);
    return true;
}

// Stack: prefix operator, operand. The result replaces both.
inline bool TryIntUnary(OperandStack* st) {
    if (st->count < 2) return false;
    StackItem* operand = st->top;
    int code = operand->next->cell->code;
    VarRef* ref = ItemRef(operand);
    int32_t* slot = IntSlot(ref);
    if (!slot) return false;
    uint32_t v = uint32_t(*slot);
    int32_t result;
    switch (code) {
    case TK_NEG: result = int32_t(0u - v); break;
    case TK_PLUS: result = int32_t(v); break;
    case TK_COMPL: result = int32_t(~v); break;
    case TK_NOT: result = v == 0; break;
    case TK_INC:
    case TK_DEC:
        if (!IsLvalue(ref)) return false;
        *slot = int32_t(code == TK_INC ? v + 1 : v - 1);
        result = *slot;
        break;
    default: return false;
    }
    if (IsPrivateTemporary(operand)) {
        *slot = result;
        RemoveItems(st, 1, 2);
        return true;
    }
    RemoveItems(st, 2, 1);
    PushLong(st, result);
    return true;
}
