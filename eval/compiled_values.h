// Values of compiled expressions. Integer and float results are immediate
// (no block, no stack item); anything else is an operand stack item, the
// form the general operators of the value layer take.
#pragma once
#include <cstdint>
#include "values/conversions.h"
#include "values/datablock.h"
#include "values/operandstack.h"

enum ValueTag : uint8_t {
    VAL_INT,     // an integer temporary
    VAL_FLOAT,   // a float temporary
    VAL_REF,     // a variable, element or member, borrowed (an lvalue)
    VAL_ITEM     // an operand-stack item: a program token, or a made cell
};

struct Value {
    uint8_t tag;
    uint8_t kind;   // VAL_ITEM: the ItemKind
    union {
        int32_t l;
        double f;
        VarRef* ref;
        Token* cell;
    };
};

inline Value IntValue(int32_t l) {
    Value v;
    v.tag = VAL_INT;
    v.kind = 0;
    v.l = l;
    return v;
}
inline Value FloatValue(double f) {
    Value v;
    v.tag = VAL_FLOAT;
    v.kind = 0;
    v.f = f;
    return v;
}
inline Value RefValue(VarRef* ref) {
    Value v;
    v.tag = VAL_REF;
    v.kind = ITEM_CELL;
    v.ref = ref;
    return v;
}
inline Value ItemValue(Token* cell, uint8_t kind) {
    Value v;
    v.tag = VAL_ITEM;
    v.kind = kind;
    v.cell = cell;
    return v;
}

inline bool IsImmediate(const Value& v) { return v.tag <= VAL_FLOAT; }
inline VarRef* RefOf(const Value& v) { return v.tag == VAL_REF ? v.ref : v.cell->operand.ref; }

// Where a numeric scalar lives: the block's value or an element inside the
// current span of a one-dimensional array. Null for anything else.
inline void* ScalarPlace(const VarRef* r) {
    DataBlock* b = r->block;
    if (!(r->flags & REF_ELEMENT)) return b->dims == 0 ? &b->value : nullptr;
    if (b->dims != 1 || !b->value.storage) return nullptr;
    int64_t pos = int64_t(r->index) - b->minIndex;
    if (pos < 0 || pos >= int64_t(b->count)) return nullptr;
    return static_cast<char*>(b->value.storage) + pos * b->elemSize;
}

// The value of an integer or float scalar; false for anything else.
inline bool LoadScalar(const VarRef* r, Value* out) {
    int type = r->block->type;
    if (type != KRO_INT && type != KRO_FLOAT) return false;
    void* p = ScalarPlace(r);
    if (!p) return false;
    *out = type == KRO_INT ? IntValue(*static_cast<int32_t*>(p))
                           : FloatValue(*static_cast<double*>(p));
    return true;
}

// A plain variable's integer or float (not an element); false for anything
// else. The fast paths' read: one block, no position.
inline bool QuickScalar(const DataBlock* b, Value* out) {
    if (b->dims) return false;
    if (b->type == KRO_INT) {
        *out = IntValue(b->value.l);
        return true;
    }
    if (b->type != KRO_FLOAT) return false;
    *out = FloatValue(b->value.f);
    return true;
}

inline int32_t AsInt(const Value& v) { return v.tag == VAL_INT ? v.l : DoubleToLong(v.f); }
inline double AsFloat(const Value& v) { return v.tag == VAL_INT ? double(v.l) : v.f; }

// Writes an immediate into an integer or float place, converted to the
// place's own type as assignment does.
inline bool StoreInto(void* p, int type, const Value& v) {
    if (type == KRO_INT) *static_cast<int32_t*>(p) = AsInt(v);
    else if (type == KRO_FLOAT) *static_cast<double*>(p) = AsFloat(v);
    else return false;
    return true;
}

// Gives up what the value owns.
inline void ReleaseValue(Value& v) {
    if (v.tag != VAL_ITEM || v.kind == ITEM_BORROWED) return;
    StackItem item{nullptr, v.cell, v.kind};
    stackpool::ReleaseContents(&item);
}

// Puts the value on an operand stack as an item (the stack
// takes what the value owned).
inline void PushValue(OperandStack* st, const Value& v) {
    switch (v.tag) {
    case VAL_INT: PushLong(st, v.l); break;
    case VAL_FLOAT: PushNewValue(st, KRO_FLOAT)->block->value.f = v.f; break;
    case VAL_REF: PushBorrowedRef(st, v.ref); break;
    default: PushItem(st, v.cell, v.kind); break;
    }
}

// Takes the top item off a stack as a value (the value takes what it owned).
inline Value TakeTop(OperandStack* st) {
    StackItem* item = st->top;
    Value v = ItemValue(item->cell, item->kind);
    item->kind = ITEM_BORROWED;
    RemoveItems(st, 1, 1);
    return v;
}

// A temporary integer or float that nobody else holds becomes immediate.
inline void Settle(Value& v) {
    if (v.tag != VAL_ITEM || v.kind != ITEM_OWNED) return;
    VarRef* r = v.cell->operand.ref;
    DataBlock* b = r->block;
    if (r->flags || r->literal || b->dims || b->refCount != 1) return;
    Value imm;
    if (!LoadScalar(r, &imm)) return;
    ReleaseValue(v);
    v = imm;
}

// A structure whose members are all defined, as deep as structures nest:
// a member-by-member copy of it would leave nothing out.
inline bool FullyDefined(const MemberList* list, int depth) {
    if (depth > 8) return false;
    for (const Member* m = list ? list->first : nullptr; m; m = m->next) {
        const DataBlock* b = m->ref->block;
        if (b->type == KRO_UNKNOWN) return false;
        if (b->type == KRO_STRUCT && b->dims == 0 && !(m->ref->flags & REF_ELEMENT) &&
            !FullyDefined(b->value.members, depth + 1))
            return false;
    }
    return true;
}

// A structure variable or temporary that nothing else shares: a copy of it
// that is made just before it is dropped can take its block instead.
inline bool MovableStructure(const VarRef* r) {
    const DataBlock* b = r->block;
    return !(r->flags & REF_ELEMENT) && !r->literal && b->dims == 0 && b->type == KRO_STRUCT &&
           b->refCount == 1 && FullyDefined(b->value.members, 0);
}

// `dest = temporary structure`: the variable takes the temporary's block
// (the copy it would get has the same members and values).
inline bool MoveStructure(VarRef* dest, Value& v) {
    if (v.tag != VAL_ITEM || v.kind != ITEM_OWNED) return false;
    VarRef* src = v.cell->operand.ref;
    if (src->flags || !MovableStructure(src)) return false;
    if (!IsLvalue(dest) || (dest->flags & REF_ELEMENT) || dest->block->dims != 0) return false;
    DataBlock* old = dest->block;
    dest->block = src->block;
    dest->index = 0;
    src->block = nullptr;
    ReleaseValue(v);
    ReleaseBlock(old);
    return true;
}

// A value to read now: a variable's integer or float is taken as it is at
// this moment.
inline void ReadNow(Value& v) {
    if (v.tag == VAL_REF) {
        LoadScalar(v.ref, &v);
        return;
    }
    if (v.tag != VAL_ITEM) return;
    Value imm;
    if (!LoadScalar(v.cell->operand.ref, &imm)) return;
    ReleaseValue(v);
    v = imm;
}
