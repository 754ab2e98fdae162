// Indexing in compiled expressions: a[i] and a[i][k] on plain number
// arrays are read and written where the element lives; every other form
// goes through the walk's own indexing.
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/expressions.h"
#include "frontend/errors.h"
#include "frontend/token.h"

namespace {

// Index value as the walk takes it: a defined scalar read as an integer.
bool IndexNumber(RunContext& cx, const Node* n, int32_t* i) {
    Value v;
    if (!Evaluate(cx, n->right, WANT_VALUE, &v)) {
        RuntimeError(cx.frame, MSG_1502);
        return false;
    }
    bool ok = true;
    if (v.tag == VAL_INT) {
        *i = v.l;
    } else if (v.tag == VAL_FLOAT) {
        *i = DoubleToLong(v.f);
    } else {
        VarRef* r = RefOf(v);
        ok = IsDefinedRef(r) && IsScalarRef(r);
        if (ok) *i = GetLong(r);
        ReleaseValue(v);
    }
    if (!ok) {
        cx.frame->position = n->at;
        RuntimeError(cx.frame, MSG_1502);
    }
    return ok;
}

// The element of a plain array variable at index i (a row's element for
// two indexes), when it is an integer or float inside the current span:
// read and written in place. Null leaves it to the general path.
void* ElementPlace(VarRef* array, int32_t i, int* type) {
    if (array->flags & REF_ELEMENT) return nullptr;
    DataBlock* b = array->block;
    if (b->dims != 1 || !b->value.storage || b->isText) return nullptr;
    int64_t pos = int64_t(int32_t(uint32_t(array->index) + uint32_t(i))) - b->minIndex;
    if (pos < 0 || pos >= int64_t(b->count)) return nullptr;
    *type = b->type;
    if (*type != KRO_INT && *type != KRO_FLOAT) return nullptr;
    return static_cast<char*>(b->value.storage) + pos * b->elemSize;
}

void* RowElementPlace(VarRef* array, int32_t i, int32_t k, int* type) {
    if (array->flags & REF_ELEMENT) return nullptr;
    DataBlock* b = array->block;
    if (b->dims != 2 || !b->value.storage) return nullptr;
    int64_t pos = int64_t(int32_t(uint32_t(array->index) + uint32_t(i))) - b->minIndex;
    if (pos < 0 || pos >= int64_t(b->count)) return nullptr;
    const ArraySlot* slot = static_cast<const ArraySlot*>(b->value.storage) + pos;
    DataBlock* row = slot->sub;
    if (!row || row->dims != 1 || !row->value.storage || row->isText) return nullptr;
    int64_t at = int64_t(int32_t(uint32_t(slot->offset) + uint32_t(k))) - row->minIndex;
    if (at < 0 || at >= int64_t(row->count)) return nullptr;
    *type = row->type;
    if (*type != KRO_INT && *type != KRO_FLOAT) return nullptr;
    return static_cast<char*>(row->value.storage) + at * row->elemSize;
}

// The general indexing of the walk on a base value.
bool IndexGeneral(RunContext& cx, const Node* n, Value& base, int32_t i, Value* out) {
    OperandStack st;
    InitStack(&st);
    PushValue(&st, base);
    cx.frame->position = n->at;
    bool ok = ApplyIndex(cx.frame, &st, i);
    if (ok) *out = TakeTop(&st);
    ClearStack(&st);
    return ok;
}

// Where an indexed variable's element lives, a[i] or a[i][k] with indexes
// free of effects; evaluates the indexes into `first` and `second`. Null
// when the place is not a plain number in range (indexes still computed
// when `computed` says so).
struct IndexPlan {
    VarRef* array = nullptr;
    int32_t first = 0;
    int32_t second = 0;
    int depth = 0;   // 1: a[i], 2: a[i][k]; 0: not such a form
};

} // namespace

// 1 for a[i], 2 for a[i][k] with indexes free of effects, else 0.
int PlanDepth(const Node* n) {
    const Node* base = n->left;
    if (n->right->flags & NODE_HAS_EFFECTS) return 0;
    if (IsVariableNode(base)) return 1;
    if (base->kind == NODE_INDEX && IsVariableNode(base->left) &&
        !(base->right->flags & NODE_HAS_EFFECTS))
        return 2;
    return 0;
}

namespace {

bool PlanIndex(RunContext& cx, const Node* n, IndexPlan* plan) {
    const Node* base = n->left;
    int depth = PlanDepth(n);
    if (depth == 1) {
        plan->array = VariableRef(cx, base);
        if (!plan->array) return false;
        plan->depth = 1;
        return IndexNumber(cx, n, &plan->first);
    }
    if (depth == 2) {
        plan->array = VariableRef(cx, base->left);
        if (!plan->array) return false;
        plan->depth = 2;
        return IndexNumber(cx, base, &plan->first) && IndexNumber(cx, n, &plan->second);
    }
    return true;
}

void* PlanPlace(const IndexPlan& plan, int* type) {
    if (plan.depth == 1) return ElementPlace(plan.array, plan.first, type);
    return RowElementPlace(plan.array, plan.first, plan.second, type);
}

// The element the plan names, made by the general indexing.
bool PlanGeneral(RunContext& cx, const Node* n, const IndexPlan& plan, Value* out) {
    Value v = RefValue(plan.array);
    if (plan.depth == 2) {
        Value row;
        if (!IndexGeneral(cx, n->left, v, plan.first, &row)) return false;
        return IndexGeneral(cx, n, row, plan.second, out);
    }
    return IndexGeneral(cx, n, v, plan.first, out);
}

} // namespace

bool IndexOf(RunContext& cx, const Node* n, Want want, Value* out) {
    IndexPlan plan;
    if (!PlanIndex(cx, n, &plan)) return false;
    if (plan.depth) {
        int type;
        void* p = want == WANT_VALUE ? PlanPlace(plan, &type) : nullptr;
        if (p) {
            *out = type == KRO_INT ? IntValue(*static_cast<int32_t*>(p))
                                   : FloatValue(*static_cast<double*>(p));
            return true;
        }
        return PlanGeneral(cx, n, plan, out);
    }
    Value base;
    if (!Evaluate(cx, n->left, WANT_ITEM, &base)) return false;
    int32_t i = 0;
    if (!IndexNumber(cx, n, &i)) {
        ReleaseValue(base);
        return false;
    }
    return IndexGeneral(cx, n, base, i, out);
}

bool AssignToPlan(RunContext& cx, const Node* n, Value* out) {
    IndexPlan plan;
    if (!PlanIndex(cx, n->left, &plan)) return false;
    Value v;
    if (!Evaluate(cx, n->right, WANT_VALUE, &v)) return false;
    int type;
    void* p = IsImmediate(v) ? PlanPlace(plan, &type) : nullptr;
    if (p) {
        if (n->code == TK_ASSIGN) {
            StoreInto(p, type, v);
            *out = type == KRO_INT ? IntValue(*static_cast<int32_t*>(p))
                                   : FloatValue(*static_cast<double*>(p));
            return true;
        }
        Value old = type == KRO_INT ? IntValue(*static_cast<int32_t*>(p))
                                    : FloatValue(*static_cast<double*>(p));
        Value r;
        if (ImmediateBinary(n->code, old, v, &r)) {
            StoreInto(p, type, r);
            *out = type == KRO_INT ? IntValue(*static_cast<int32_t*>(p))
                                   : FloatValue(*static_cast<double*>(p));
            return true;
        }
    }
    Value element;
    if (!PlanGeneral(cx, n->left, plan, &element)) {
        ReleaseValue(v);
        return false;
    }
    return ApplyGeneral(cx, n, &element, v, out);
}
