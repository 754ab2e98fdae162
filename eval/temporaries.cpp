// Placeholders, copies and statement-long holds on blocks for the evaluator.
#include "eval/temporaries.h"
#include "host/memory.h"
#include "values/datablock.h"
#include "values/operandstack.h"

namespace {

VarRef* placeholder = nullptr;

} // namespace

void PushPlaceholder(OperandStack* stack) {
    if (!placeholder) {
        placeholder = AllocVarRef();
        NewVar(placeholder, KRO_UNKNOWN, 0);
    }
    PushBorrowedRef(stack, placeholder);
}

bool IsConstantItem(const StackItem* item) {
    if (item->kind != ITEM_BORROWED || !IsValueItem(item)) return false;
    const VarRef* ref = ItemRef(item);
    return ref->flags == 0;
}

VarRef* CopyValue(Interpreter* frame, VarRef* source) {
    VarRef* copy = AllocVarRef();
    NewVar(copy, KRO_UNKNOWN, 0);
    if (IsDefinedRef(source) && !Assign(copy, frame, source)) {
        FreeVar(copy);
        return nullptr;
    }
    return copy;
}

DataBlock** HeldBlocks = nullptr;
size_t HeldBlockCount = 0;
size_t HeldBlockCapacity = 0;

void GrowHeldBlocks() {
    HeldBlockCapacity = HeldBlockCapacity ? HeldBlockCapacity * 2 : 64;
    HeldBlocks = static_cast<DataBlock**>(
        CheckedRealloc(HeldBlocks, HeldBlockCapacity * sizeof(DataBlock*)));
}

void ReleaseKeepAliveTo(size_t mark) {
    while (HeldBlockCount > mark) ReleaseBlock(HeldBlocks[--HeldBlockCount]);
}
