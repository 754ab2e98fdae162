// Copies and statement-long holds on blocks for the evaluator.
#include "eval/temporaries.h"
#include "host/memory.h"
#include "values/datablock.h"
#include "values/operandstack.h"

// True only for a borrowed item that is a value item whose reference has no flag bits set; an item
// of any other kind, or any flag at all, rules it out.
bool IsConstantItem(const StackItem* item) {
    if (item->kind != ITEM_BORROWED || !IsValueItem(item)) return false;
    const VarRef* ref = ItemRef(item);
    return ref->flags == 0;
}

// The copy starts untyped and empty and is assigned only when the source is defined. If the
// assignment fails, the copy is freed and the caller gets null.
VarRef* CopyValue(Interpreter* frame, VarRef* source) {
    VarRef* copy = AllocVarRef();
    NewVar(copy, KRO_UNKNOWN, 0);
    if (IsDefinedRef(source) && !Assign(copy, frame, source)) {
        FreeVar(copy);
        return nullptr;
    }
    return copy;
}

// Doubles the capacity, starting at 64 slots.
void GrowHeldBlocks(RunState* run) {
    run->heldCapacity = run->heldCapacity ? run->heldCapacity * 2 : 64;
    run->held = static_cast<DataBlock**>(
        CheckedRealloc(run->held, run->heldCapacity * sizeof(DataBlock*)));
}

// Releases the newest holds first, down to the mark.
void ReleaseKeepAliveTo(RunState* run, size_t mark) {
    while (run->heldCount > mark) ReleaseBlock(run->held[--run->heldCount]);
}
