// Initializer lists `{ ... }` of compiled functions: the array is built
// element by element when the assignment runs; the first element decides
// the type and the dimensions, nested lists make the inner dimensions.
#include "eval/calls.h"
#include "eval/compiled_internal.h"
#include "eval/run_compiled.h"
#include "eval/temporaries.h"
#include "reports/errors.h"
#include "values/datablock.h"
#include "values/operandstack.h"

namespace {

VarRef* BuildArray(RunContext& cx, const Node* list, int type, int dims);

// Stores the element on top of `st` at `index`: scalars are copied, arrays
// shared; a constant of the program is copied first, so it never changes.
bool StoreElement(Interpreter* f, VarRef* array, int32_t index, StackItem* item) {
    VarRef* source = ItemRef(item);
    VarRef* copy = nullptr;
    if (IsConstantItem(item)) {
        copy = CopyForPassing(f, source, true);
        if (!copy) return false;
        source = copy;
    }
    VarRef* slot = NewElementRef(array, index);
    int ok = source->literal ? AssignText(slot, f, source) : Assign(slot, f, source);
    FreeVar(slot);
    if (copy) FreeVar(copy);
    return ok != 0;
}

// One element onto `st`: a nested list or a defined value.
bool PushElement(RunContext& cx, const Node* e, OperandStack* st, int type, int dims) {
    if (e->kind == NODE_INITIALIZER) {
        VarRef* sub = BuildArray(cx, e, type, dims ? dims - 1 : 0);
        if (!sub) return false;
        PushOwnedRef(st, sub);
        return true;
    }
    Value v;
    if (!Evaluate(cx, e, WANT_ITEM, &v)) {
        RuntimeError(cx.frame, MSG_1509);
        return false;
    }
    PushValue(st, v);
    return CheckDefined(ItemRef(st->top), cx.frame) != 0;
}

VarRef* BuildArray(RunContext& cx, const Node* list, int type, int dims) {
    Interpreter* f = cx.frame;
    VarRef* result = AllocVarRef();
    NewVar(result, type, dims);
    for (uint32_t index = 0; index < list->argCount; index++) {
        OperandStack es;
        InitStack(&es);
        bool ok = PushElement(cx, list->args[index], &es, type, dims);
        if (ok) {
            VarRef* e = ItemRef(es.top);
            int edims = RemainingDims(e) + 1;
            if (type == 0) {
                type = e->block->type;
                dims = edims;
                ok = SetType(result, f, type, dims) != 0;
            } else if (edims != dims && !(dims != 0 && IsNullOrZero(e))) {
                f->position = list->args[index]->at;
                RuntimeError(f, MSG_1611);
                ok = false;
            }
            ok = ok && StoreElement(f, result, static_cast<int32_t>(index), es.top);
        }
        ClearStack(&es);
        if (!ok) {
            FreeVar(result);
            return nullptr;
        }
    }
    return result;
}

} // namespace

bool RunInitializer(RunContext& cx, const Node* n, Want, Value* out) {
    VarRef* array = BuildArray(cx, n, 0, 0);
    if (!array) return false;
    OperandStack st;
    InitStack(&st);
    PushOwnedRef(&st, array);
    *out = TakeTop(&st);
    return true;
}
