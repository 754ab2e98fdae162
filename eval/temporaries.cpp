// Placeholders, copies and statement-long holds on blocks for the evaluator.
#include "eval/temporaries.h"
#include <vector>
#include "values/datablock.h"
#include "values/operandstack.h"

namespace {

VarRef* placeholder = nullptr;
std::vector<DataBlock*> heldBlocks;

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

size_t HeldBlockCount = 0;

void KeepBlockAlive(DataBlock* block) {
    block->refCount++;
    heldBlocks.push_back(block);
    HeldBlockCount = heldBlocks.size();
}

void ReleaseKeepAliveTo(size_t mark) {
    while (heldBlocks.size() > mark) {
        DataBlock* block = heldBlocks.back();
        heldBlocks.pop_back();
        HeldBlockCount = heldBlocks.size();
        ReleaseBlock(block);
    }
}
