// The operand stack of expression evaluation (also a call's argument list)
// and the operators that the evaluator applies on it.
#pragma once
#include <cstdint>
#include "frontend/token.h"

struct Interpreter;
struct VarRef;

// What an item owns, freed with it.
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

void InitStack(OperandStack* stack);
void ClearStack(OperandStack* stack);
void PushItem(OperandStack* stack, Token* cell, int kind);
// Positions count from the top (1). Items above `position` stay.
void RemoveItems(OperandStack* stack, uint32_t n, uint32_t position);
StackItem* ItemAt(OperandStack* stack, uint32_t position);
void MoveTop(OperandStack* destination, OperandStack* source);

// Cells made for items come from a free list, never from the program.
Token* NewCell(int code, VarRef* ref);
void FreeCell(Token* cell);

// Conveniences over PushItem for value cells.
void PushBorrowedRef(OperandStack* stack, VarRef* ref);     // kind 1
void PushOwnedRef(OperandStack* stack, VarRef* ref);        // kind 2, the stack takes ref
VarRef* PushNewValue(OperandStack* stack, int type);        // kind 2, a new scalar of type
VarRef* PushLong(OperandStack* stack, int32_t value);       // kind 2, a new KRO_INT scalar

inline bool IsValueItem(const StackItem* item) { return item->cell->code == TK_VALUE; }
inline VarRef* ItemRef(const StackItem* item) { return item->cell->operand.ref; }

// Applies the operator at position 2 to the operands at 3 and 1 (or to 1
// alone for a unary operator); on success the result replaces them.
int ApplyOperator(Interpreter* interp, OperandStack* stack);
int PostIncrement(Interpreter* interp, OperandStack* stack, int step);
int AddToVariable(Interpreter* interp, VarRef* variable, int32_t n);
int32_t CompareValues(VarRef* left, VarRef* right);
int OffsetDifference(Interpreter* interp, VarRef* left, VarRef* right, int32_t* difference);
