// The operand stack of expression evaluation (also a call's argument list)
// and the operators that the evaluator applies on it.
#pragma once
#include <cstdint>
#include "reports/tokencode.h"

struct Interpreter;
struct VarRef;

// The stack holds tokens, not values: an operand is a TK_VALUE token (a cell)
// pointing at a VarRef, an operator is the program's own token. So the
// evaluator can push a literal or an operator without copying anything, and
// an lvalue stays the variable's own VarRef until an operator decides to
// assign through it or to read it. What an item owns, freed with it, says
// which of those borrowed pieces must not be freed with the item.
enum ItemKind : uint8_t {
    ITEM_BORROWED = 0,   // the cell is a token of the program (borrowed)
    ITEM_CELL = 1,       // the cell was made for the item; its VarRef is borrowed
    ITEM_OWNED = 2       // the cell and its VarRef belong to the item
};

struct StackItem {
    StackItem* next;     // the item below
    Token* cell;         // a value cell (TK_VALUE, operand.ref) or an operator token
    uint8_t kind;
};

struct OperandStack {
    uint32_t count;
    StackItem* top;
};

// Every operator applied looks two or three items down: inline.
inline StackItem* ItemAt(OperandStack* stack, uint32_t position) {
    StackItem* item = stack->top;
    for (uint32_t i = 1; i < position && item; i++) item = item->next;
    return item;
}
void FreeCell(Token* cell);

// Every operand and operator of a running program is pushed and popped
// here, so the common steps are inline over free lists; filling an empty
// list and freeing what an item owns stay out of line. Under
// AddressSanitizer each record is its own allocation, so misuse is caught.
#if defined(__SANITIZE_ADDRESS__)
#define ZINTU_STACK_POOLED 0
#else
#define ZINTU_STACK_POOLED 1
#endif

namespace stackpool {
extern StackItem* freeItems;
extern Token* freeCells;
StackItem* TakeItemSlow();
Token* TakeCellSlow();
void GiveItemSlow(StackItem* item);
void ReleaseContents(StackItem* item);   // frees the cell and any owned VarRef

inline StackItem* TakeItem() {
#if ZINTU_STACK_POOLED
    StackItem* item = freeItems;
    if (__builtin_expect(item != nullptr, 1)) {
        freeItems = item->next;
        return item;
    }
#endif
    return TakeItemSlow();
}

inline void ReleaseItem(StackItem* item) {
#if ZINTU_STACK_POOLED
    if (item->kind == ITEM_CELL) {
        Token* cell = item->cell;
        cell->next = freeCells;
        freeCells = cell;
    } else if (item->kind != ITEM_BORROWED) {
        ReleaseContents(item);
    }
    item->next = freeItems;
    freeItems = item;
#else
    if (item->kind != ITEM_BORROWED) ReleaseContents(item);
    GiveItemSlow(item);
#endif
}
} // namespace stackpool

inline void PushItem(OperandStack* stack, Token* cell, int kind) {
    StackItem* item = stackpool::TakeItem();
    item->cell = cell;
    item->kind = static_cast<uint8_t>(kind);
    item->next = stack->top;
    stack->top = item;
    stack->count++;
}

// Positions count from the top (1). Items above `position` stay.
inline void RemoveItems(OperandStack* stack, uint32_t n, uint32_t position) {
    StackItem** link = &stack->top;
    for (uint32_t i = 1; i < position && *link; i++) link = &(*link)->next;
    for (uint32_t i = 0; i < n && *link; i++) {
        StackItem* item = *link;
        *link = item->next;
        stackpool::ReleaseItem(item);
        stack->count--;
    }
}

inline void InitStack(OperandStack* stack) {
    stack->count = 0;
    stack->top = nullptr;
}

inline void ClearStack(OperandStack* stack) {
    if (stack->count) RemoveItems(stack, stack->count, 1);
}

inline void MoveTop(OperandStack* destination, OperandStack* source) {
    StackItem* item = source->top;
    if (!item) return;
    source->top = item->next;
    source->count--;
    item->next = destination->top;
    destination->top = item;
    destination->count++;
}

// Cells made for items come from a free list, never from the program.
inline Token* NewCell(int code, VarRef* ref) {
    Token* cell;
#if ZINTU_STACK_POOLED
    cell = stackpool::freeCells;
    if (__builtin_expect(cell != nullptr, 1)) {
        stackpool::freeCells = cell->next;
        cell->prev = cell->next = cell->partner = nullptr;
    } else {
        cell = stackpool::TakeCellSlow();
    }
#else
    cell = stackpool::TakeCellSlow();
#endif
    cell->code = static_cast<int16_t>(code);
    cell->operand.ref = ref;
    return cell;
}

// Conveniences over PushItem for value cells.
inline void PushBorrowedRef(OperandStack* stack, VarRef* ref) {   // kind 1
    PushItem(stack, NewCell(TK_VALUE, ref), ITEM_CELL);
}
inline void PushOwnedRef(OperandStack* stack, VarRef* ref) {      // kind 2, the stack takes ref
    PushItem(stack, NewCell(TK_VALUE, ref), ITEM_OWNED);
}
VarRef* PushNewValue(OperandStack* stack, int type);        // kind 2, a new scalar of type
VarRef* PushLong(OperandStack* stack, int32_t value);       // kind 2, a new KRO_INT scalar
// The top item (a value) gives way to a new KRO_INT scalar, as RemoveItems
// then PushLong would, reusing its records where it can.
VarRef* ReplaceTopWithLong(OperandStack* stack, int32_t value);

inline bool IsValueItem(const StackItem* item) { return item->cell->code == TK_VALUE; }
inline VarRef* ItemRef(const StackItem* item) { return item->cell->operand.ref; }

// Applies the operator at position 2 to the operands at 3 and 1 (or to 1
// alone for a unary operator); on success the result replaces them.
int ApplyOperator(Interpreter* interp, OperandStack* stack);
int PostIncrement(Interpreter* interp, OperandStack* stack, int step);
int AddToVariable(Interpreter* interp, VarRef* variable, int32_t n);
int32_t CompareValues(VarRef* left, VarRef* right);
int OffsetDifference(Interpreter* interp, VarRef* left, VarRef* right, int32_t* difference);
