// Temporaries of the evaluator: skip-mode placeholders, value copies, the
// test for program constants, and blocks held alive for a statement.
#pragma once
#include <cstddef>
#include <cstdint>
#include "values/datablock.h"
#include "values/operandstack.h"

struct Interpreter;
struct VarRef;
struct DataBlock;

// Skip mode pushes one shared undefined value that nothing ever changes.
void PushPlaceholder(OperandStack* stack);
// Removes items from the top until `count` are left. Inline: every
// statement and condition ends with it.
inline void PopTo(OperandStack* stack, uint32_t count) {
    if (stack->count > count) RemoveItems(stack, stack->count - count, 1);
}
// A value token of the program itself (a literal, not a variable).
bool IsConstantItem(const StackItem* item);
// A new temporary holding the value (undefined stays undefined); null after
// a raised error.
VarRef* CopyValue(Interpreter* frame, VarRef* source);

// A structure member handed out as an lvalue lives in the structure's block:
// the block is held until the statement that asked for it ends. Inline:
// every member given as a place holds one.
extern DataBlock** HeldBlocks;
extern size_t HeldBlockCount;
extern size_t HeldBlockCapacity;
void GrowHeldBlocks();
inline void KeepBlockAlive(DataBlock* block) {
    if (HeldBlockCount == HeldBlockCapacity) GrowHeldBlocks();
    block->refCount++;
    HeldBlocks[HeldBlockCount++] = block;
}
void ReleaseKeepAliveTo(size_t mark);
// Every statement takes a mark and releases to it, nearly always with
// nothing held: the check is inline.
inline size_t KeepAliveMark() { return HeldBlockCount; }
inline void ReleaseKeepAlive(size_t mark) {
    if (HeldBlockCount > mark) ReleaseKeepAliveTo(mark);
}
