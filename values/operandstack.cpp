// Operand stack items and their token cells, both recycled through free lists
// so that pushing and popping temporaries does not allocate once warm.
#include "values/operandstack.h"
#include <cstdlib>
#include "frontend/errors.h"
#include "values/datablock.h"

namespace {

// Records are carved from chunks of this many and never returned to the
// system: the stack's depth is bounded by the program's expressions. Under
// AddressSanitizer each record is its own allocation, so misuse is caught.
constexpr int POOL_CHUNK = 256;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

StackItem* freeItems = nullptr;
Token* freeCells = nullptr;

StackItem* AllocItem() {
    if (!kPooled) return static_cast<StackItem*>(CheckedCalloc(1, sizeof(StackItem)));
    if (!freeItems) {
        StackItem* chunk = static_cast<StackItem*>(CheckedCalloc(POOL_CHUNK, sizeof(StackItem)));
        for (int i = 0; i < POOL_CHUNK; i++) {
            chunk[i].next = freeItems;
            freeItems = &chunk[i];
        }
    }
    StackItem* item = freeItems;
    freeItems = item->next;
    return item;
}

void ReleaseItem(StackItem* item) {
    if (item->kind != ITEM_BORROWED) {
        if (item->kind == ITEM_OWNED && item->cell->operand.ref)
            FreeVar(item->cell->operand.ref);
        FreeCell(item->cell);
    }
    if (!kPooled) return free(item);
    item->next = freeItems;
    freeItems = item;
}

} // namespace

Token* NewCell(int code, VarRef* ref) {
    if (!kPooled) {
        Token* cell = static_cast<Token*>(CheckedCalloc(1, sizeof(Token)));
        cell->code = static_cast<int16_t>(code);
        cell->operand.ref = ref;
        return cell;
    }
    if (!freeCells) {
        Token* chunk = static_cast<Token*>(CheckedCalloc(POOL_CHUNK, sizeof(Token)));
        for (int i = 0; i < POOL_CHUNK; i++) {
            chunk[i].next = freeCells;
            freeCells = &chunk[i];
        }
    }
    Token* cell = freeCells;
    freeCells = cell->next;
    cell->code = static_cast<int16_t>(code);
    cell->operand.ref = ref;
    cell->prev = cell->next = cell->partner = nullptr;
    return cell;
}

void FreeCell(Token* cell) {
    if (!kPooled) return free(cell);
    cell->next = freeCells;
    freeCells = cell;
}

void InitStack(OperandStack* stack) {
    stack->count = 0;
    stack->top = nullptr;
}

void ClearStack(OperandStack* stack) {
    if (stack->count) RemoveItems(stack, stack->count, 1);
}

void PushItem(OperandStack* stack, Token* cell, int kind) {
    StackItem* item = AllocItem();
    item->cell = cell;
    item->kind = static_cast<uint8_t>(kind);
    item->next = stack->top;
    stack->top = item;
    stack->count++;
}

void RemoveItems(OperandStack* stack, uint32_t n, uint32_t position) {
    StackItem** link = &stack->top;
    for (uint32_t i = 1; i < position && *link; i++) link = &(*link)->next;
    for (uint32_t i = 0; i < n && *link; i++) {
        StackItem* item = *link;
        *link = item->next;
        ReleaseItem(item);
        stack->count--;
    }
}

StackItem* ItemAt(OperandStack* stack, uint32_t position) {
    StackItem* item = stack->top;
    for (uint32_t i = 1; i < position && item; i++) item = item->next;
    return item;
}

void MoveTop(OperandStack* destination, OperandStack* source) {
    StackItem* item = source->top;
    if (!item) return;
    source->top = item->next;
    source->count--;
    item->next = destination->top;
    destination->top = item;
    destination->count++;
}

void PushBorrowedRef(OperandStack* stack, VarRef* ref) {
    PushItem(stack, NewCell(TK_VALUE, ref), ITEM_CELL);
}

void PushOwnedRef(OperandStack* stack, VarRef* ref) {
    PushItem(stack, NewCell(TK_VALUE, ref), ITEM_OWNED);
}

VarRef* PushNewValue(OperandStack* stack, int type) {
    VarRef* ref = AllocVarRef();
    NewVar(ref, type, 0);
    PushOwnedRef(stack, ref);
    return ref;
}

VarRef* PushLong(OperandStack* stack, int32_t value) {
    VarRef* ref = AllocVarRef();
    NewLong(ref, value);
    PushOwnedRef(stack, ref);
    return ref;
}
