// Indexing in compiled expressions. a[i] and a[i][k] on number arrays are
// read, stored, stepped and grown where the element lives, by runners
// chosen when the function is compiled for the forms of the variable and
// its indexes; characters are read in place where only their number counts.
// Every other form goes through the general indexing (ApplyIndex).
#include "eval/compiled_internal.h"
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/element_access.h"
#include "eval/stackcheck.h"
#include "reports/errors.h"
#include "frontend/token.h"

namespace {

// An index: a defined scalar read as an integer.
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

// A local, parameter or global that already exists, without making it
// (null leaves the making to the general path).
inline VarRef* ExistingVariable(const RunContext& cx, const Node* n) {
    if (n->kind == NODE_GLOBAL) return n->token->operand.ref;
    int32_t slot = n->slot;
    if (slot >= 0) return static_cast<uint32_t>(slot) < cx.localCount ? cx.locals[slot] : nullptr;
    uint32_t index = static_cast<uint32_t>(-(slot + 1));
    return index < cx.argCount ? cx.argRefs[index] : nullptr;
}

// An index that is an integer constant, or has a numeric fast path (a
// number variable, a tree of them), read without evaluating a node; false
// (nothing raised, nothing changed) for any other.
inline bool QuickIndex(RunContext& cx, const Node* index, int32_t* i) {
    if (index->immediate == 1) {
        *i = index->integer;
        return true;
    }
    Value v;
    if (!index->quick || !index->quick(cx, index, &v)) return false;
    *i = v.tag == VAL_INT ? v.l : DoubleToLong(v.f);
    return true;
}

// The index of node n (its right operand), as IndexNumber gives it.
inline bool IndexAt(RunContext& cx, const Node* n, int32_t* i) {
    return QuickIndex(cx, n->right, i) || IndexNumber(cx, n, i);
}

// The element of a plain array variable at index i (a row's element for
// two indexes), when it is an integer or float inside the current span:
// read and written in place. Null leaves it to the general path (elements
// outside the span, which the general path grows the array for; bytes,
// whose reads keep their type; structures and undefined elements).
inline void* ElementPlace(VarRef* array, int32_t i, int* type) {
    DataBlock* b = array->block;
    if ((array->flags & REF_ELEMENT) || b->dims != 1 || b->isText) return nullptr;
    int64_t pos = int64_t(int32_t(uint32_t(array->index) + uint32_t(i))) - b->minIndex;
    if (static_cast<uint64_t>(pos) >= b->count) return nullptr;
    *type = b->type;
    if (*type != KRO_INT && *type != KRO_FLOAT) return nullptr;
    return static_cast<char*>(b->value.storage) + pos * b->elemSize;
}

inline void* RowElementPlace(VarRef* array, int32_t i, int32_t k, int* type) {
    DataBlock* b = array->block;
    if ((array->flags & REF_ELEMENT) || b->dims != 2) return nullptr;
    int64_t pos = int64_t(int32_t(uint32_t(array->index) + uint32_t(i))) - b->minIndex;
    if (static_cast<uint64_t>(pos) >= b->count) return nullptr;
    const ArraySlot* slot = static_cast<const ArraySlot*>(b->value.storage) + pos;
    DataBlock* row = slot->sub;
    if (!row || row->dims != 1 || row->isText) return nullptr;
    int64_t at = int64_t(int32_t(uint32_t(slot->offset) + uint32_t(k))) - row->minIndex;
    if (static_cast<uint64_t>(at) >= row->count) return nullptr;
    *type = row->type;
    if (*type != KRO_INT && *type != KRO_FLOAT) return nullptr;
    return static_cast<char*>(row->value.storage) + at * row->elemSize;
}

inline Value LoadPlace(const void* p, int type) {
    return type == KRO_INT ? IntValue(*static_cast<const int32_t*>(p))
                           : FloatValue(*static_cast<const double*>(p));
}

// The general indexing on a base value.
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

// a[i] or a[i][k] on a variable, with indexes free of effects: the array
// and the evaluated indexes. Its element is read and written in place when
// it is a plain number in range, else made by the general indexing.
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

// The plan of index node n of known depth: the variable first (made if it
// is a local not yet used), then the indexes from left to right, as the
// general path takes them.
template <int DEPTH>
inline bool PlanOf(RunContext& cx, const Node* n, IndexPlan* plan) {
    const Node* variable = DEPTH == 1 ? n->left : n->left->left;
    VarRef* array = ExistingVariable(cx, variable);
    if (!array) array = VariableRef(cx, variable);
    if (!array) return false;
    plan->array = array;
    plan->depth = DEPTH;
    if (DEPTH == 1) return IndexAt(cx, n, &plan->first);
    return IndexAt(cx, n->left, &plan->first) && IndexAt(cx, n, &plan->second);
}

bool PlanIndex(RunContext& cx, const Node* n, IndexPlan* plan) {
    int depth = PlanDepth(n);
    if (depth == 1) return PlanOf<1>(cx, n, plan);
    if (depth == 2) return PlanOf<2>(cx, n, plan);
    return true;
}

inline void* PlanPlace(const IndexPlan& plan, int* type) {
    if (plan.depth == 1) return ElementPlace(plan.array, plan.first, type);
    return RowElementPlace(plan.array, plan.first, plan.second, type);
}

// The element the plan names, made by the general indexing. Of a variable
// that already is an array of enough dimensions, that is just the element
// reference (no error possible, the variable an lvalue): made directly.
bool PlanGeneral(RunContext& cx, const Node* n, const IndexPlan& plan, Value* out) {
    const VarRef* array = plan.array;
    if (IsLvalue(array) && !IsElement(array) && array->block->dims >= plan.depth) {
        cx.frame->position = plan.depth == 2 ? n->left->at : n->at;
        VarRef* element = NewElementRef(array, plan.first);
        if (plan.depth == 2) {
            cx.frame->position = n->at;
            VarRef* row = element;
            element = NewElementRef(row, plan.second);
            FreeVar(row);
        }
        OperandStack st;
        InitStack(&st);
        PushOwnedRef(&st, element);
        *out = TakeTop(&st);
        return true;
    }
    Value v = RefValue(plan.array);
    if (plan.depth == 2) {
        Value row;
        if (!IndexGeneral(cx, n->left, v, plan.first, &row)) return false;
        return IndexGeneral(cx, n, row, plan.second, out);
    }
    return IndexGeneral(cx, n, v, plan.first, out);
}

// The general indexing adds indexes in 32 bits, wrapping; WriteElement does
// not: they agree where the sum fits.
inline bool FitsIndex(int64_t index) { return index >= INT32_MIN && index <= INT32_MAX; }

// Whether a number array (a[i]) or a row of one (a[i][k]) grown over the
// element stays a plain number array: then writing the element through
// WriteElement grows the array exactly as the general indexing would (the
// same span checks, rows made with the array's type) and stores the number
// converted as assignment converts it.
bool GrowsInPlace(const IndexPlan& plan) {
    const VarRef* array = plan.array;
    const DataBlock* b = array->block;
    bool number = b->type == KRO_INT || b->type == KRO_FLOAT;
    if ((array->flags & REF_ELEMENT) || !number || b->isText || b->dims != plan.depth) return false;
    if (plan.depth == 1) {
        // The base index itself in the span: resolving the variable grows nothing.
        int64_t base = int64_t(array->index) - b->minIndex;
        return base >= 0 && base < int64_t(b->count) &&
               FitsIndex(int64_t(array->index) + plan.first);
    }
    int64_t pos = int64_t(int32_t(uint32_t(array->index) + uint32_t(plan.first))) - b->minIndex;
    if (pos < 0 || pos >= int64_t(b->count)) return true;   // a new row, of the array's type
    const ArraySlot* slot = static_cast<const ArraySlot*>(b->value.storage) + pos;
    const DataBlock* row = slot->sub;
    return row && row->dims == 1 && !row->isText && row->type == b->type &&
           FitsIndex(int64_t(slot->offset) + plan.second);
}

// Writes a number into the element the plan names through WriteElement,
// which grows the array (or the row of a[i][k]) as the general path does.
void WritePlanned(const IndexPlan& plan, const Value& v) {
    VarRef* array = plan.array;
    int32_t at = plan.first;
    VarRef row{};
    if (plan.depth == 2) {
        row.block = array->block;
        row.index = int32_t(uint32_t(array->index) + uint32_t(plan.first));
        row.flags = REF_ELEMENT;
        array = &row;
        at = plan.second;
    }
    if (v.tag == VAL_INT) WriteElement(array, KRO_INT, &v.l, at);
    else WriteElement(array, KRO_FLOAT, &v.f, at);
}

// `a[i] = number` on an element outside the span: grown and written.
bool GrowAndStore(const IndexPlan& plan, const Value& v, Value* out) {
    if (!GrowsInPlace(plan)) return false;
    WritePlanned(plan, v);
    int type;
    void* p = PlanPlace(plan, &type);
    if (!p) return false;   // cannot be: the general path then stores it again
    *out = LoadPlace(p, type);
    return true;
}

// `a[i] op= v` with the plan and the value v evaluated.
bool AssignPlanned(RunContext& cx, const Node* n, const IndexPlan& plan, Value& v, Value* out) {
    int type;
    void* p = IsImmediate(v) ? PlanPlace(plan, &type) : nullptr;
    if (!p && n->code == TK_ASSIGN && IsImmediate(v) && GrowAndStore(plan, v, out)) return true;
    if (p) {
        if (n->code == TK_ASSIGN) {
            StoreInto(p, type, v);
            *out = LoadPlace(p, type);
            return true;
        }
        Value r;
        if (ImmediateBinary(n->code, LoadPlace(p, type), v, &r)) {
            StoreInto(p, type, r);
            *out = LoadPlace(p, type);
            return true;
        }
    }
    Value element;
    if (!PlanGeneral(cx, n->left, plan, &element)) {
        ReleaseValue(v);
        return false;
    }
    if (n->code == TK_ASSIGN && IsStructureCopy(element, v)) return CopyStructure(cx, n, element, v, out);
    return ApplyGeneral(cx, n, &element, v, out);
}

// How an index is read, settled when the function is compiled: a local's
// slot (the commonest loop index) or any node.
enum IndexForm { FORM_SLOT, FORM_ANY };

int FormOf(const Node* index) {
    return index->kind == NODE_LOCAL && index->slot >= 0 ? FORM_SLOT : FORM_ANY;
}

template <int FORM>
inline bool QuickIndexAs(RunContext& cx, const Node* index, int32_t* i) {
    if constexpr (FORM == FORM_SLOT) {
        uint32_t slot = static_cast<uint32_t>(index->slot);
        if (slot >= cx.localCount) return false;
        const VarRef* r = cx.locals[slot];
        if (!r || (r->flags & REF_ELEMENT)) return false;
        const DataBlock* b = r->block;
        if (b->type != KRO_INT || b->dims) return false;
        *i = b->value.l;
        return true;
    } else {
        return QuickIndex(cx, index, i);
    }
}

// The array and indexes of a[i] / a[i][k] when all can be had without
// evaluating a node: an existing variable, indexes that are integer
// constants or have a numeric fast path. Nothing is made or raised, so
// when this fails the general path starts from the beginning.
template <int DEPTH, int FIRST, int SECOND>
inline bool QuickPlan(RunContext& cx, const Node* n, VarRef** array, int32_t* i,
                      int32_t* k) {
    const Node* variable = DEPTH == 1 ? n->left : n->left->left;
    *array = ExistingVariable(cx, variable);
    if (!*array) return false;
    if (DEPTH == 1) return QuickIndexAs<FIRST>(cx, n->right, i);
    return QuickIndexAs<FIRST>(cx, n->left->right, i) && QuickIndexAs<SECOND>(cx, n->right, k);
}

template <int DEPTH>
inline void* QuickPlace(VarRef* array, int32_t i, int32_t k, int* type) {
    return DEPTH == 1 ? ElementPlace(array, i, type) : RowElementPlace(array, i, k, type);
}

// A right operand read now: constants and number variables without a call.
inline bool QuickValue(RunContext& cx, const Node* n, Value* out) {
    if (n->immediate) {
        *out = n->immediate == 1 ? IntValue(n->integer) : FloatValue(n->number);
        return true;
    }
    return Evaluate(cx, n, WANT_VALUE, out);
}

template <int DEPTH>
[[gnu::noinline]] bool IndexPlanned(RunContext& cx, const Node* n, Want want, Value* out) {
    IndexPlan plan;
    if (!PlanOf<DEPTH>(cx, n, &plan)) return false;
    if (want == WANT_VALUE) {
        int type;
        void* p = PlanPlace(plan, &type);
        if (p) {
            *out = LoadPlace(p, type);
            return true;
        }
    }
    return PlanGeneral(cx, n, plan, out);
}

// The numeric fast path of a[i] / a[i][k] on a variable: a number element
// inside the span, else false with nothing made, grown or raised.
template <int DEPTH, int FIRST, int SECOND>
bool QuickElement(RunContext& cx, const Node* n, Value* out) {
    VarRef* array;
    int32_t i, k = 0;
    if (!QuickPlan<DEPTH, FIRST, SECOND>(cx, n, &array, &i, &k)) return false;
    int type;
    void* p = QuickPlace<DEPTH>(array, i, k, &type);
    if (!p) return false;
    *out = LoadPlace(p, type);
    return true;
}

// A character (byte) element, or a number one, inside the span: for reads
// whose consumer takes only the number (see BindCharacterReads).
inline void* CharacterPlace(const DataBlock* b, int32_t index, int* type) {
    int64_t pos = int64_t(index) - b->minIndex;
    if (b->dims != 1 || static_cast<uint64_t>(pos) >= b->count) return nullptr;
    *type = b->type;
    if (*type < KRO_BYTE) return nullptr;
    return static_cast<char*>(b->value.storage) + pos * b->elemSize;
}

template <int DEPTH>
inline void* CharacterElement(const VarRef* array, int32_t i, int32_t k, int* type) {
    const DataBlock* b = array->block;
    if (array->flags & REF_ELEMENT) return nullptr;
    int32_t at = int32_t(uint32_t(array->index) + uint32_t(i));
    if (DEPTH == 1) return CharacterPlace(b, at, type);
    int64_t pos = int64_t(at) - b->minIndex;
    if (b->dims != 2 || static_cast<uint64_t>(pos) >= b->count) return nullptr;
    const ArraySlot* slot = static_cast<const ArraySlot*>(b->value.storage) + pos;
    if (!slot->sub) return nullptr;
    return CharacterPlace(slot->sub, int32_t(uint32_t(slot->offset) + uint32_t(k)), type);
}

template <int DEPTH, int FIRST, int SECOND>
bool QuickCharacter(RunContext& cx, const Node* n, Value* out) {
    VarRef* array;
    int32_t i, k = 0;
    if (!QuickPlan<DEPTH, FIRST, SECOND>(cx, n, &array, &i, &k)) return false;
    int type;
    const void* p = CharacterElement<DEPTH>(array, i, k, &type);
    if (!p) return false;
    *out = type == KRO_BYTE ? IntValue(*static_cast<const uint8_t*>(p)) : LoadPlace(p, type);
    return true;
}

// A character constant of the program ('x'), which never changes.
bool QuickByteConstant(RunContext&, const Node* n, Value* out) {
    *out = IntValue(n->token->operand.ref->block->value.b);
    return true;
}

bool IsByteConstant(const Node* n) {
    if (n->kind != NODE_CONSTANT) return false;
    const VarRef* r = n->token->operand.ref;
    return r && r->flags == 0 && r->block->dims == 0 && r->block->type == KRO_BYTE;
}

// a[i] / a[i][k] on a variable, chosen when the function is compiled.
template <int DEPTH, int FIRST, int SECOND>
bool IndexVariable(RunContext& cx, const Node* n, Want want, Value* out) {
    if (want == WANT_VALUE && !(n->flags & NODE_QUICK_TRIED) &&
        QuickElement<DEPTH, FIRST, SECOND>(cx, n, out))
        return true;
    return IndexPlanned<DEPTH>(cx, n, want, out);
}

template <int DEPTH>
[[gnu::noinline]] bool AssignPlannedElement(RunContext& cx, const Node* n, Want want,
                                            Value* out) {
    if (want == WANT_ITEM) return AssignNode(cx, n, want, out);
    IndexPlan plan;
    if (!PlanOf<DEPTH>(cx, n->left, &plan)) return false;
    Value v;
    if (!Evaluate(cx, n->right, WANT_VALUE, &v)) return false;
    return AssignPlanned(cx, n, plan, v, out);
}

// A right operand that is a number constant or a local holding a number:
// read without evaluating a node (nothing to raise, nothing changed).
inline bool QuickNumber(const RunContext& cx, const Node* n, Value* out) {
    if (n->immediate) {
        *out = n->immediate == 1 ? IntValue(n->integer) : FloatValue(n->number);
        return true;
    }
    if (n->kind != NODE_LOCAL || n->slot < 0 || static_cast<uint32_t>(n->slot) >= cx.localCount)
        return false;
    const VarRef* r = cx.locals[n->slot];
    if (!r || (r->flags & REF_ELEMENT) || r->block->dims) return false;
    int type = r->block->type;
    if (type == KRO_INT) *out = IntValue(r->block->value.l);
    else if (type == KRO_FLOAT) *out = FloatValue(r->block->value.f);
    else return false;
    return true;
}

// A number or a byte (a character constant, a byte variable or element)
// as an immediate: what a byte destination converts from. False for others.
bool CharacterSource(const Value& v, Value* number) {
    if (IsImmediate(v)) {
        *number = v;
        return true;
    }
    const VarRef* r = RefOf(v);
    if (!IsScalarRef(r) || r->block->type != KRO_BYTE) return false;
    *number = IntValue(GetByte(r));
    return true;
}

// `s[i] = v` / `s[i] op= v` on a character inside the span, as a statement
// (its value unused): the result converted to a byte and the text kept
// terminated, which is what WriteElement does and what assignment does to
// such an element. Byte arithmetic wraps where integer arithmetic does not,
// but the byte stored is the same. False, nothing changed, for the rest.
bool StoreCharacter(const Node* n, const IndexPlan& plan, Value& v, Value* out) {
    VarRef* array = plan.array;
    const DataBlock* b = array->block;
    int type;
    const uint8_t* p = static_cast<const uint8_t*>(
        plan.depth == 1 ? CharacterElement<1>(array, plan.first, 0, &type)
                        : CharacterElement<2>(array, plan.first, plan.second, &type));
    if (!p || type != KRO_BYTE) return false;
    // Writing resolves the variable: its own position must be in the span.
    int64_t base = int64_t(array->index) - b->minIndex;
    if (plan.depth == 1 && (base < 0 || base >= int64_t(b->count))) return false;
    Value source, r;
    if (!CharacterSource(v, &source)) return false;
    if (n->code == TK_ASSIGN) r = source;
    else if (!ImmediateBinary(n->code, IntValue(*p), source, &r)) return false;
    ReleaseValue(v);
    WritePlanned(plan, r);
    *out = IntValue(0);
    return true;
}

template <int DEPTH, int FIRST, int SECOND>
[[gnu::noinline]] bool AssignElementRest(RunContext& cx, const Node* n, Want want, Value* out) {
    VarRef* array;
    int32_t i, k = 0;
    if (want == WANT_ITEM || !QuickPlan<DEPTH, FIRST, SECOND>(cx, n->left, &array, &i, &k))
        return AssignPlannedElement<DEPTH>(cx, n, want, out);
    Value v;
    if (!QuickValue(cx, n->right, &v)) return false;
    int type;
    void* p = IsImmediate(v) ? QuickPlace<DEPTH>(array, i, k, &type) : nullptr;
    if (p) {
        Value r = v;
        if (n->code == TK_ASSIGN || ImmediateBinary(n->code, LoadPlace(p, type), v, &r)) {
            StoreInto(p, type, r);
            *out = LoadPlace(p, type);
            return true;
        }
    }
    IndexPlan plan;
    plan.array = array;
    plan.first = i;
    plan.second = k;
    plan.depth = DEPTH;
    if (want == WANT_NOTHING && StoreCharacter(n, plan, v, out)) return true;
    return AssignPlanned(cx, n, plan, v, out);
}

// `a[i] op= v` / `a[i][k] op= v` with v free of effects. Where the result
// is kept as an item (an lvalue wanted), the general assignment makes it.
// The place is found after v is evaluated: reading v may grow the array.
// The commonest store, a number from a constant or local into an element
// of its own type, is done here without a call; the rest goes on above.
template <int DEPTH, int FIRST, int SECOND>
bool AssignElement(RunContext& cx, const Node* n, Want want, Value* out) {
    VarRef* array;
    int32_t i, k = 0;
    Value v;
    int type;
    if (want != WANT_ITEM && n->code == TK_ASSIGN && QuickNumber(cx, n->right, &v) &&
        QuickPlan<DEPTH, FIRST, SECOND>(cx, n->left, &array, &i, &k)) {
        void* p = QuickPlace<DEPTH>(array, i, k, &type);
        if (p && type == KRO_INT && v.tag == VAL_INT) {
            *static_cast<int32_t*>(p) = v.l;
            *out = v;
            return true;
        }
        if (p && type == KRO_FLOAT) {
            double f = AsFloat(v);
            *static_cast<double*>(p) = f;
            *out = FloatValue(f);
            return true;
        }
    }
    return AssignElementRest<DEPTH, FIRST, SECOND>(cx, n, want, out);
}

// `a[i]++`, `--a[i][k]` and the like on a number element inside the span,
// in place, giving what the general step gives: the value before (postfix)
// or after (prefix) as an immediate. Anything else steps by the general
// runner, which makes the element (growing the array) first.
template <int STEP, bool POSTFIX, int DEPTH, int FIRST, int SECOND>
bool StepElement(RunContext& cx, const Node* n, Want want, Value* out) {
    VarRef* array;
    int32_t i, k = 0;
    int type;
    void* p = QuickPlan<DEPTH, FIRST, SECOND>(cx, n->left, &array, &i, &k)
                  ? QuickPlace<DEPTH>(array, i, k, &type)
                  : nullptr;
    if (!p) return GeneralStep(cx, n, want, out);
    if (type == KRO_INT) {
        int32_t* slot = static_cast<int32_t*>(p);
        int32_t before = *slot;
        *slot = int32_t(uint32_t(before) + uint32_t(STEP));
        *out = IntValue(POSTFIX ? before : *slot);
    } else {
        double* slot = static_cast<double*>(p);
        double before = *slot;
        *slot += STEP;
        *out = FloatValue(POSTFIX ? before : *slot);
    }
    return true;
}

} // namespace

namespace {

// a[i] on any other base (a member, a call's result, a constant, an
// element): the base first, then the index.
bool IndexAny(RunContext& cx, const Node* n, Want want, Value* out) {
    Value base;
    if (!Evaluate(cx, n->left, WANT_ITEM, &base)) return false;
    int32_t i = 0;
    if (!IndexAt(cx, n, &i)) {
        ReleaseValue(base);
        return false;
    }
    // A number array's element inside the span is read where it lives.
    if (want == WANT_VALUE && base.tag >= VAL_REF) {
        int type;
        void* p = ElementPlace(RefOf(base), i, &type);
        if (p) {
            *out = LoadPlace(p, type);
            ReleaseValue(base);
            return true;
        }
    }
    return IndexGeneral(cx, n, base, i, out);
}

// `b[i] op= v` on any other base with v free of effects: the base, the
// index and v taken in the order of the general assignment, and a number
// element of an lvalue array inside the span changed in place. An element
// outside the span is made (growing the array) before v is evaluated, as
// the general assignment makes it; an element of a temporary is a copy
// there, so it is left to the general path too.
bool AssignAny(RunContext& cx, const Node* n, Want want, Value* out) {
    if (want == WANT_ITEM) return AssignNode(cx, n, want, out);
    const Node* target = n->left;
    Value base;
    if (!Evaluate(cx, target->left, WANT_ITEM, &base)) return false;
    int32_t i = 0;
    if (!IndexAt(cx, target, &i)) {
        ReleaseValue(base);
        return false;
    }
    int type;
    VarRef* array = base.tag >= VAL_REF ? RefOf(base) : nullptr;
    bool inPlace = array && IsLvalue(array) && ElementPlace(array, i, &type);
    Value element;
    if (!inPlace && !IndexGeneral(cx, target, base, i, &element)) return false;
    Value v;
    if (!Evaluate(cx, n->right, WANT_VALUE, &v)) {
        ReleaseValue(inPlace ? base : element);
        return false;
    }
    void* p = inPlace && IsImmediate(v) ? ElementPlace(array, i, &type) : nullptr;
    if (p) {
        Value r = v;
        if (n->code == TK_ASSIGN || ImmediateBinary(n->code, LoadPlace(p, type), v, &r)) {
            StoreInto(p, type, r);
            *out = LoadPlace(p, type);
            ReleaseValue(base);
            return true;
        }
    }
    if (inPlace && !IndexGeneral(cx, target, base, i, &element)) {
        ReleaseValue(v);
        return false;
    }
    return ApplyGeneral(cx, n, &element, v, out);
}

} // namespace

bool IndexOf(RunContext& cx, const Node* n, Want want, Value* out) {
    IndexPlan plan;
    if (!PlanIndex(cx, n, &plan)) return false;
    if (!plan.depth) return IndexAny(cx, n, want, out);
    int type;
    void* p = want == WANT_VALUE ? PlanPlace(plan, &type) : nullptr;
    if (p) {
        *out = LoadPlace(p, type);
        return true;
    }
    return PlanGeneral(cx, n, plan, out);
}

bool AssignToPlan(RunContext& cx, const Node* n, Value* out) {
    IndexPlan plan;
    if (!PlanIndex(cx, n->left, &plan)) return false;
    Value v;
    if (!Evaluate(cx, n->right, WANT_VALUE, &v)) return false;
    return AssignPlanned(cx, n, plan, v, out);
}

namespace {

// The runner of index node n by its depth and the forms of its indexes.
template <template <int, int, int> class Runner>
auto ChooseRunner(const Node* n) -> decltype(Runner<1, FORM_ANY, FORM_ANY>::run) {
    switch (PlanDepth(n)) {
    case 1:
        return FormOf(n->right) == FORM_SLOT ? Runner<1, FORM_SLOT, FORM_ANY>::run
                                             : Runner<1, FORM_ANY, FORM_ANY>::run;
    case 2: {
        bool first = FormOf(n->left->right) == FORM_SLOT, second = FormOf(n->right) == FORM_SLOT;
        if (first && second) return Runner<2, FORM_SLOT, FORM_SLOT>::run;
        if (first) return Runner<2, FORM_SLOT, FORM_ANY>::run;
        if (second) return Runner<2, FORM_ANY, FORM_SLOT>::run;
        return Runner<2, FORM_ANY, FORM_ANY>::run;
    }
    default: return nullptr;
    }
}

template <int DEPTH, int FIRST, int SECOND>
struct ReadRunner {
    static constexpr NodeRunner run = IndexVariable<DEPTH, FIRST, SECOND>;
};
template <int DEPTH, int FIRST, int SECOND>
struct QuickReadRunner {
    static constexpr QuickRunner run = QuickElement<DEPTH, FIRST, SECOND>;
};
template <int DEPTH, int FIRST, int SECOND>
struct QuickCharacterRunner {
    static constexpr QuickRunner run = QuickCharacter<DEPTH, FIRST, SECOND>;
};
template <int STEP, bool POSTFIX>
struct StepRunner {
    template <int DEPTH, int FIRST, int SECOND>
    struct For {
        static constexpr NodeRunner run = StepElement<STEP, POSTFIX, DEPTH, FIRST, SECOND>;
    };
};
template <int DEPTH, int FIRST, int SECOND>
struct AssignRunner {
    static constexpr NodeRunner run = AssignElement<DEPTH, FIRST, SECOND>;
};

} // namespace

NodeRunner IndexRunner(const Node* n) {
    NodeRunner run = ChooseRunner<ReadRunner>(n);
    return run ? run : IndexAny;
}

NodeRunner ElementAssignRunner(const Node* n) {
    const Node* target = n->left;
    if (target->kind != NODE_INDEX || (n->right->flags & NODE_HAS_EFFECTS)) return nullptr;
    NodeRunner run = ChooseRunner<AssignRunner>(target);
    if (run) return run;
    // Indexes with effects are left to the general assignment.
    return target->right->flags & NODE_HAS_EFFECTS ? nullptr : AssignAny;
}

QuickRunner IndexQuick(const Node* n) { return ChooseRunner<QuickReadRunner>(n); }

NodeRunner ElementStepRunner(const Node* n) {
    bool step = (n->kind == NODE_PREFIX || n->kind == NODE_POSTFIX) &&
                (n->code == TK_INC || n->code == TK_DEC);
    if (!step || n->left->kind != NODE_INDEX) return nullptr;
    bool postfix = n->kind == NODE_POSTFIX;
    if (n->code == TK_INC) {
        return postfix ? ChooseRunner<StepRunner<1, true>::For>(n->left)
                       : ChooseRunner<StepRunner<1, false>::For>(n->left);
    }
    return postfix ? ChooseRunner<StepRunner<-1, true>::For>(n->left)
                   : ChooseRunner<StepRunner<-1, false>::For>(n->left);
}

// Gives node n a fast path that reads characters too, where n is an element
// read or a character constant; false for anything else.
bool ReadCharacters(Node* n) {
    if (n->kind == NODE_INDEX) {
        QuickRunner quick = ChooseRunner<QuickCharacterRunner>(n);
        if (quick) n->quick = quick;
        return quick != nullptr;
    }
    if (!IsByteConstant(n)) return false;
    n->quick = QuickByteConstant;
    return true;
}
